// One libcurl easy handle with the settings every request of the program shares: HTTPS only,
// verification on, no signals, the test-only transport settings, an error buffer.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

#include "app/net/http_client.h"

namespace tv {

// Initialises libcurl once for the process.
void curl_global_once();

class CurlEasy {
  public:
    explicit CurlEasy(const HttpSettings& settings);
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    CURL* get() const { return handle_; }

    void set_timeout(std::chrono::milliseconds timeout);
    // Adds a request header line ("Name: value", or "Name:" to drop one libcurl would send).
    void add_header(const std::string& line);
    CURLcode perform();
    // libcurl's error buffer, else its text for the code.
    std::string failure_text(CURLcode code) const;

  private:
    CURL* handle_;
    curl_slist* connect_to_ = nullptr;
    curl_slist* headers_ = nullptr;
    char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace tv
