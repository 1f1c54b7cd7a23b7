// A kept libcurl handle for one service that is asked again and again (remote recognition):
// HTTPS only, verified, no redirects, one total time limit per request, connections reused,
// multipart POSTs without an "Expect: 100-continue" wait.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/net/http_client.h"

namespace tv {

struct MultipartPart {
    std::string name;
    std::string content;
    std::optional<std::string> file_name;     // a file part when set
    std::optional<std::string> content_type;  // text fields carry none
};

struct HttpAnswer {
    int status = 0;
    std::string body;
};

class HttpPostClient {
  public:
    // Fails with libcurl's text when the handle cannot be made.
    static Result<std::unique_ptr<HttpPostClient>> make(const HttpSettings& settings,
                                                        std::chrono::milliseconds timeout);
    ~HttpPostClient();
    HttpPostClient(const HttpPostClient&) = delete;
    HttpPostClient& operator=(const HttpPostClient&) = delete;

    // One request at a time; any failure to send or read is libcurl's text.
    Result<HttpAnswer> post_multipart(const std::string& url,
                                      const std::vector<MultipartPart>& parts);

  private:
    struct Handle;
    explicit HttpPostClient(std::unique_ptr<Handle> handle);
    std::mutex mutex_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace tv
