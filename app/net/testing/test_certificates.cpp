#include "app/net/testing/test_certificates.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace tv::testdata {

namespace {

namespace fs = std::filesystem;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key new_key() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "key");
    return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `name` holding `key`, signed by `signer` (itself when null).
Cert make_certificate(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* signer,
                      bool authority, long serial) {
    Cert cert(X509_new(), X509_free);
    check(cert != nullptr, "new");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject);
    X509_set_pubkey(cert.get(), key);
    X509* issuer_cert = issuer ? issuer : cert.get();
    if (authority) {
        add_extension(cert.get(), issuer_cert, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert.get(), issuer_cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        std::string names = std::string("DNS:") + kTestApiHost + ",DNS:" + kTestWebHost +
                            ",DNS:" + kTestOtherHost + ",DNS:localhost,IP:127.0.0.1";
        add_extension(cert.get(), issuer_cert, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(cert.get(), issuer_cert, NID_subject_alt_name, names.c_str());
        add_extension(cert.get(), issuer_cert, NID_ext_key_usage, "serverAuth");
    }
    add_extension(cert.get(), issuer_cert, NID_subject_key_identifier, "hash");
    check(X509_sign(cert.get(), signer ? signer : key, EVP_sha256()) > 0, "sign");
    return cert;
}

std::string pem_of(X509* cert) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), cert);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return {data, static_cast<std::size_t>(size)};
}

std::string pem_of(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return {data, static_cast<std::size_t>(size)};
}

struct Made {
    TestCertificates certificates;
    fs::path folder;

    Made() {
        Key ca_key = new_key();
        Cert ca =
            make_certificate("Tolvane Test Authority", ca_key.get(), nullptr, nullptr, true, 1);
        Key server_key = new_key();
        Cert server =
            make_certificate(kTestApiHost, server_key.get(), ca.get(), ca_key.get(), false, 2);
        Key untrusted_key = new_key();
        Cert untrusted =
            make_certificate(kTestApiHost, untrusted_key.get(), nullptr, nullptr, false, 3);

        std::string name = (fs::temp_directory_path() / "tv-test-ca-XXXXXX").string();
        check(::mkdtemp(name.data()) != nullptr, "scratch folder");
        folder = name;
        certificates.ca_file = (folder / "ca.pem").string();
        std::ofstream(certificates.ca_file) << pem_of(ca.get());
        certificates.server_pem = pem_of(server.get());
        certificates.server_key_pem = pem_of(server_key.get());
        certificates.untrusted_pem = pem_of(untrusted.get());
        certificates.untrusted_key_pem = pem_of(untrusted_key.get());
    }
    ~Made() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

}  // namespace

const TestCertificates& test_certificates() {
    static const Made made;
    return made.certificates;
}

}  // namespace tv::testdata
