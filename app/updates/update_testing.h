// Test support: the update service as a loopback HTTPS server whose answer each test scripts,
// and update settings that name its two hosts and trust its authority.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "app/net/testing/test_certificates.h"
#include "app/net/testing/test_server.h"
#include "app/updates/update_url.h"

namespace tv::testdata {

inline const std::string kApiBase = std::string("https://") + kTestApiHost;
inline const std::string kWebBase = std::string("https://") + kTestWebHost;

class UpdateService {
  public:
    explicit UpdateService(TestServer::Tls tls = TestServer::Tls::Trusted)
        : server_([this](const TestRequest& request) { return answer(request); }, tls) {}

    // Every later request gets this answer.
    void answer_with(TestResponse response) {
        answer_with([response](const TestRequest&) { return response; });
    }
    void answer_with(TestHandler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

    UpdateSettings settings() const {
        UpdateSettings settings;
        settings.hosts = {kTestApiHost, kTestWebHost};
        settings.http = server_.client_settings();
        return settings;
    }

    const TestServer& server() const { return server_; }

  private:
    TestResponse answer(const TestRequest& request) {
        TestHandler handler;
        {
            std::lock_guard lock(mutex_);
            handler = handler_;
        }
        return handler ? handler(request) : TestResponse::json("{}");
    }

    std::mutex mutex_;
    TestHandler handler_;
    TestServer server_;
};

}  // namespace tv::testdata
