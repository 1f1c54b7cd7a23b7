#include "app/net/curl_easy.h"

#include <mutex>

namespace tv {

void curl_global_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlEasy::CurlEasy(const HttpSettings& settings) {
    curl_global_once();
    handle_ = curl_easy_init();
    if (!handle_) return;
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_);
    if (!settings.ca_file.empty()) {
        curl_easy_setopt(handle_, CURLOPT_CAINFO, settings.ca_file.c_str());
        curl_easy_setopt(handle_, CURLOPT_CAPATH, nullptr);
    }
    if (!settings.connect_to.empty()) {
        for (const auto& entry : settings.connect_to) {
            connect_to_ = curl_slist_append(connect_to_, entry.c_str());
        }
        curl_easy_setopt(handle_, CURLOPT_CONNECT_TO, connect_to_);
        // Mapped hosts are reached directly, whatever proxy the environment names.
        curl_easy_setopt(handle_, CURLOPT_NOPROXY, "*");
    }
}

CurlEasy::~CurlEasy() {
    if (handle_) curl_easy_cleanup(handle_);
    curl_slist_free_all(connect_to_);
    curl_slist_free_all(headers_);
}

void CurlEasy::set_timeout(std::chrono::milliseconds timeout) {
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
}

void CurlEasy::add_header(const std::string& line) {
    headers_ = curl_slist_append(headers_, line.c_str());
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
}

CURLcode CurlEasy::perform() {
    error_[0] = '\0';
    return curl_easy_perform(handle_);
}

std::string CurlEasy::failure_text(CURLcode code) const {
    if (error_[0] != '\0') return error_;
    return curl_easy_strerror(code);
}

}  // namespace tv
