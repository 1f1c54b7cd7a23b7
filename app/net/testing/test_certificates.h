// Certificates for the loopback test servers, made once per test process: an authority, a
// server certificate it signed for the test host names, and a self-signed one nobody trusts.
// No key is ever checked in.
#pragma once

#include <string>

namespace tv::testdata {

// The host names the certificates name (and 127.0.0.1, localhost).
inline constexpr const char* kTestApiHost = "api.tolvane.test";
inline constexpr const char* kTestWebHost = "web.tolvane.test";
inline constexpr const char* kTestOtherHost = "other.tolvane.test";

struct TestCertificates {
    std::string ca_file;  // the authority as a PEM file, for the client's trust
    std::string server_pem;
    std::string server_key_pem;
    std::string untrusted_pem;
    std::string untrusted_key_pem;
};

// Made at the first call; the PEM file lives in a scratch folder until the process ends.
const TestCertificates& test_certificates();

}  // namespace tv::testdata
