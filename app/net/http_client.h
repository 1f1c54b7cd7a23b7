// The program's one HTTP client: libcurl over OpenSSL, HTTPS only, the peer and its host name
// always verified, no headers of its own. A GET reports the head of the final response first and
// then hands the body over chunk by chunk; redirects are followed by hand, each target checked by
// the caller before anything is sent to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/app_error.h"

using CURLU = struct Curl_URL;

namespace tv {

// Transport settings that only tests set; users never see them.
struct HttpSettings {
    std::string ca_file;                  // trusted instead of the system's authorities when set
    std::vector<std::string> connect_to;  // libcurl's connect-to entries ("::127.0.0.1:PORT")
};

// An address as libcurl reads it; the request is sent from this very reading, so a check of
// its host is a check of where the request goes.
class HttpUrl {
  public:
    // A parse failure's message is libcurl's description.
    static Result<HttpUrl> parse(std::string_view text);

    HttpUrl(const HttpUrl& other);
    HttpUrl& operator=(const HttpUrl& other);
    HttpUrl(HttpUrl&&) noexcept = default;
    HttpUrl& operator=(HttpUrl&&) noexcept = default;
    ~HttpUrl();

    // The host as written, without port; empty when there is none.
    std::string host() const;
    // A name (and perhaps a password) ends with '@' in front of the host.
    bool has_user_info() const;
    std::string text() const;
    // `reference` read against this address, as a browser reads a Location header.
    Result<HttpUrl> resolve(std::string_view reference) const;

    CURLU* handle() const { return handle_.get(); }

  private:
    struct Free {
        void operator()(CURLU* url) const;
    };
    explicit HttpUrl(CURLU* handle) : handle_(handle) {}
    std::unique_ptr<CURLU, Free> handle_;
};

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// The pairs form-URL-encoded and appended after the address's own query ('&' between); an
// address whose query ends up empty keeps no '?'.
void http_request_query(HttpUrl& url, const QueryPairs& pairs);

// "404 Not Found"; "599 <unknown status code>" for a code without a standard reason phrase.
std::string http_status_text(int status);

struct HttpHead {
    int status = 0;
    std::optional<std::uint64_t> content_length;  // the exact body length announced, if any
    std::optional<std::string> content_range;     // the Content-Range value as sent
};

// Each redirect target is handed over for a check; a refusal ends the exchange with its message
// as the client's description. Without a check no redirect is followed.
using RedirectCheck = std::function<Result<HttpUrl>(std::string_view target)>;

struct HttpGet {
    HttpUrl url;
    std::chrono::milliseconds timeout;  // one limit for the whole exchange, body and redirects
    std::optional<std::string> range;   // the Range header's value
    RedirectCheck follow;
    HttpSettings settings;
};

// How a GET ended. No head: it could not be sent (or no response came). A head with a failure:
// the body broke off. A head without failure: the body was read to its end, or a callback
// stopped it (`stopped`).
struct HttpExchange {
    std::optional<HttpHead> head;
    std::optional<std::string> failure;  // libcurl's description of what went wrong
    bool stopped = false;
};

enum class BodyAction { Read, Stop };

// Sends the GET; `on_head` sees the final response's head before its body, `on_chunk` each
// piece of the body (false stops the transfer).
HttpExchange http_get(const HttpGet& request,
                      const std::function<BodyAction(const HttpHead&)>& on_head,
                      const std::function<bool(std::string_view)>& on_chunk);

struct HttpBody {
    HttpExchange exchange;
    std::string body;
    bool too_large = false;  // more than the cap arrived; the transfer was stopped there
};

// The GET with the body whole, up to `cap` bytes; `on_head`, when given, may stop before the body.
HttpBody http_get_body(const HttpGet& request, std::uint64_t cap = UINT64_MAX,
                       const std::function<BodyAction(const HttpHead&)>& on_head = {});

}  // namespace tv
