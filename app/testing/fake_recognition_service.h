// A stand-in for the remote recognition service: HTTPS on 127.0.0.1 with the test authority's
// certificate, keep-alive, only POST /vision/detect/board (anything else is a 404 page); each
// request's parts are recorded in order and its image opened under the test's key; answers
// come from a queue; when it is empty, by default {"code":0,"data":{}}, in reading mode the
// board that the image shows, read from its pixels as the fake game client draws it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "app/net/testing/test_server.h"

namespace tv::testdata {

struct FormPart {
    std::string name;
    std::string headers;  // the part's header lines as sent
    std::string content;
};

struct RecognitionRequest {
    std::vector<FormPart> parts;
    std::string image;  // the opened payload, or "<not authentic>"
    TestRequest raw;
    std::string answer;  // the body answered
};

// The parts of a multipart/form-data body in order.
std::vector<FormPart> form_parts(const TestRequest& request);

class FakeRecognitionService {
  public:
    using Key = std::array<std::uint8_t, 32>;

    explicit FakeRecognitionService(TestServer::Tls tls = TestServer::Tls::Trusted);

    // A fresh random key, as the user's setting holds it.
    const Key& key() const { return key_; }
    std::string key_hex() const;
    // "https://127.0.0.1:PORT/vision".
    std::string base_url() const;

    void answer(TestResponse response);
    // Answers what each image shows once the queue is empty.
    void read_boards() {
        std::lock_guard lock(mutex_);
        reading_ = true;
    }
    std::vector<RecognitionRequest> requests() const;
    const TestServer& server() const { return server_; }

  private:
    TestResponse respond(const TestRequest& request);

    Key key_;
    mutable std::mutex mutex_;
    std::deque<TestResponse> answers_;
    bool reading_ = false;
    std::vector<RecognitionRequest> requests_;
    TestServer server_;
};

}  // namespace tv::testdata
