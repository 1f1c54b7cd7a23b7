#include "app/net/http_post.h"

#include "app/net/curl_easy.h"

namespace tv {

struct HttpPostClient::Handle {
    explicit Handle(const HttpSettings& settings) : easy(settings) {}
    CurlEasy easy;
};

namespace {

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

}  // namespace

Result<std::unique_ptr<HttpPostClient>> HttpPostClient::make(const HttpSettings& settings,
                                                             std::chrono::milliseconds timeout) {
    auto handle = std::make_unique<Handle>(settings);
    if (!handle->easy) return AppError::http(curl_easy_strerror(CURLE_FAILED_INIT));
    handle->easy.set_timeout(timeout);
    // No wait for "100 Continue" before the body.
    handle->easy.add_header("Expect:");
    curl_easy_setopt(handle->easy.get(), CURLOPT_WRITEFUNCTION, append_body);
    return std::unique_ptr<HttpPostClient>(new HttpPostClient(std::move(handle)));
}

HttpPostClient::HttpPostClient(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

HttpPostClient::~HttpPostClient() = default;

Result<HttpAnswer> HttpPostClient::post_multipart(const std::string& url,
                                                  const std::vector<MultipartPart>& parts) {
    std::lock_guard lock(mutex_);
    CURL* curl = handle_->easy.get();
    curl_mime* mime = curl_mime_init(curl);
    for (const MultipartPart& part : parts) {
        curl_mimepart* field = curl_mime_addpart(mime);
        curl_mime_name(field, part.name.c_str());
        curl_mime_data(field, part.content.data(), part.content.size());
        if (part.file_name) curl_mime_filename(field, part.file_name->c_str());
        if (part.content_type) curl_mime_type(field, part.content_type->c_str());
    }
    HttpAnswer answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    CURLcode code = handle_->easy.perform();
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
    curl_mime_free(mime);
    if (code != CURLE_OK) return AppError::http(handle_->easy.failure_text(code));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
    return answer;
}

}  // namespace tv
