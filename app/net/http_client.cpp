#include "app/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "app/net/curl_easy.h"

namespace tv {

namespace {

constexpr int kMaxRedirects = 10;

std::string curl_url_text(CURLUcode code) {
    return curl_url_strerror(code);
}

// One URL part, or nothing when the address has none.
std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

void form_encode(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '*' || c == '-' || c == '.' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

struct Reason {
    int status;
    std::string_view phrase;
};

constexpr Reason kReasons[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

bool is_followed_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A whole decimal number that fits in 64 bits.
std::optional<std::uint64_t> decimal(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Reads the header lines of one hop: the blocks of interim responses are dropped, the final
// block becomes the head (or the redirect to follow).
class HopReader {
  public:
    HopReader(const std::function<BodyAction(const HttpHead&)>& on_head,
              const std::function<bool(std::string_view)>& on_chunk, bool follow)
        : on_head_(on_head), on_chunk_(on_chunk), follow_(follow) {}

    // False ends the transfer.
    bool header_line(std::string_view line) {
        if (head_) return true;  // trailers
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.starts_with("HTTP/")) {
            status_ = parse_status(line);
            headers_.clear();
            return true;
        }
        if (!line.empty()) {
            auto colon = line.find(':');
            if (colon != std::string_view::npos) {
                headers_.emplace_back(lower_ascii(line.substr(0, colon)),
                                      std::string(trim_blanks(line.substr(colon + 1))));
            }
            return true;
        }
        if (status_ < 200) return true;  // an interim response
        if (follow_ && is_followed_redirect(status_)) {
            if (auto target = header("location")) {
                location_ = *target;
                return false;
            }
        }
        HttpHead head;
        head.status = status_;
        if (!header("transfer-encoding")) {
            if (auto length = header("content-length")) head.content_length = decimal(*length);
        }
        head.content_range = header("content-range");
        head_ = std::move(head);
        if (on_head_(*head_) == BodyAction::Stop) {
            stopped_ = true;
            return false;
        }
        return true;
    }

    bool body(std::string_view chunk) {
        if (!head_) return true;
        if (!on_chunk_(chunk)) {
            stopped_ = true;
            return false;
        }
        return true;
    }

    const std::optional<HttpHead>& head() const { return head_; }
    const std::optional<std::string>& location() const { return location_; }
    bool stopped() const { return stopped_; }

  private:
    static int parse_status(std::string_view line) {
        auto space = line.find(' ');
        if (space == std::string_view::npos) return 0;
        std::string_view code = line.substr(space + 1, 3);
        auto value = decimal(code);
        return value && code.size() == 3 ? static_cast<int>(*value) : 0;
    }

    std::optional<std::string> header(std::string_view name) const {
        for (const auto& [key, value] : headers_) {
            if (key == name) return value;
        }
        return std::nullopt;
    }

    const std::function<BodyAction(const HttpHead&)>& on_head_;
    const std::function<bool(std::string_view)>& on_chunk_;
    bool follow_;
    int status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::optional<HttpHead> head_;
    std::optional<std::string> location_;
    bool stopped_ = false;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* reader) {
    std::size_t bytes = size * count;
    return static_cast<HopReader*>(reader)->header_line({data, bytes}) ? bytes : 0;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* reader) {
    std::size_t bytes = size * count;
    return static_cast<HopReader*>(reader)->body({data, bytes}) ? bytes : 0;
}

}  // namespace

void HttpUrl::Free::operator()(CURLU* url) const {
    curl_url_cleanup(url);
}

Result<HttpUrl> HttpUrl::parse(std::string_view text) {
    curl_global_once();
    if (text.find('\0') != std::string_view::npos) {
        return AppError::bad_request(curl_url_text(CURLUE_MALFORMED_INPUT));
    }
    HttpUrl url(curl_url());
    if (!url.handle_) return AppError::internal(curl_url_text(CURLUE_OUT_OF_MEMORY));
    CURLUcode code = curl_url_set(url.handle(), CURLUPART_URL, std::string(text).c_str(), 0);
    if (code != CURLUE_OK) return AppError::bad_request(curl_url_text(code));
    return url;
}

HttpUrl::HttpUrl(const HttpUrl& other) : handle_(curl_url_dup(other.handle())) {}

HttpUrl& HttpUrl::operator=(const HttpUrl& other) {
    if (this != &other) handle_.reset(curl_url_dup(other.handle()));
    return *this;
}

HttpUrl::~HttpUrl() = default;

std::string HttpUrl::host() const {
    return url_part(handle(), CURLUPART_HOST).value_or("");
}

bool HttpUrl::has_user_info() const {
    return url_part(handle(), CURLUPART_USER) || url_part(handle(), CURLUPART_PASSWORD);
}

std::string HttpUrl::text() const {
    return url_part(handle(), CURLUPART_URL).value_or("");
}

Result<HttpUrl> HttpUrl::resolve(std::string_view reference) const {
    if (reference.find('\0') != std::string_view::npos) {
        return AppError::bad_request(curl_url_text(CURLUE_MALFORMED_INPUT));
    }
    HttpUrl target(*this);
    CURLUcode code =
        curl_url_set(target.handle(), CURLUPART_URL, std::string(reference).c_str(), 0);
    if (code != CURLUE_OK) return AppError::bad_request(curl_url_text(code));
    return target;
}

void http_request_query(HttpUrl& url, const QueryPairs& pairs) {
    std::string query = url_part(url.handle(), CURLUPART_QUERY).value_or("");
    for (const auto& [key, value] : pairs) {
        if (!query.empty()) query += '&';
        form_encode(query, key);
        query += '=';
        form_encode(query, value);
    }
    curl_url_set(url.handle(), CURLUPART_QUERY, query.empty() ? nullptr : query.c_str(), 0);
}

std::string http_status_text(int status) {
    auto it = std::find_if(std::begin(kReasons), std::end(kReasons),
                           [status](const Reason& reason) { return reason.status == status; });
    std::string phrase =
        it != std::end(kReasons) ? std::string(it->phrase) : "<unknown status code>";
    return std::to_string(status) + " " + phrase;
}

HttpExchange http_get(const HttpGet& request,
                      const std::function<BodyAction(const HttpHead&)>& on_head,
                      const std::function<bool(std::string_view)>& on_chunk) {
    auto deadline = std::chrono::steady_clock::now() + request.timeout;
    HttpUrl url = request.url;
    for (int hop = 0;; ++hop) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {std::nullopt, "Operation timed out", false};

        CurlEasy easy(request.settings);
        if (!easy) return {std::nullopt, "failed to make the HTTP client", false};
        HopReader reader(on_head, on_chunk, static_cast<bool>(request.follow));
        easy.set_timeout(left);
        curl_easy_setopt(easy.get(), CURLOPT_CURLU, url.handle());
        curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &reader);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &reader);
        if (request.range) easy.add_header("Range: " + *request.range);
        CURLcode code = easy.perform();

        if (reader.location()) {
            if (hop == kMaxRedirects) {
                return {std::nullopt, "Maximum (10) redirects followed", false};
            }
            auto target = url.resolve(*reader.location());
            if (!target) return {std::nullopt, target.error().message, false};
            auto checked = request.follow(target->text());
            if (!checked) return {std::nullopt, checked.error().message, false};
            url = std::move(*checked);
            continue;
        }
        if (reader.stopped()) return {reader.head(), std::nullopt, true};
        if (code == CURLE_OK && reader.head()) return {reader.head(), std::nullopt, false};
        return {reader.head(), easy.failure_text(code), false};
    }
}

HttpBody http_get_body(const HttpGet& request, std::uint64_t cap,
                       const std::function<BodyAction(const HttpHead&)>& on_head) {
    HttpBody result;
    std::function<BodyAction(const HttpHead&)> head = on_head;
    if (!head) head = [](const HttpHead&) { return BodyAction::Read; };
    result.exchange = http_get(request, head, [&](std::string_view chunk) {
        if (chunk.size() > cap - result.body.size()) {
            result.too_large = true;
            return false;
        }
        result.body.append(chunk);
        return true;
    });
    return result;
}

}  // namespace tv
