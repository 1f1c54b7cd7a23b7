#include "app/net/testing/test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "app/net/testing/test_certificates.h"

namespace tv::testdata {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

SSL_CTX* server_context(TestServer::Tls tls) {
    if (tls == TestServer::Tls::None) return nullptr;
    const TestCertificates& certs = test_certificates();
    const std::string& cert_pem =
        tls == TestServer::Tls::Trusted ? certs.server_pem : certs.untrusted_pem;
    const std::string& key_pem =
        tls == TestServer::Tls::Trusted ? certs.server_key_pem : certs.untrusted_key_pem;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* cert_bio = BIO_new_mem_buf(cert_pem.data(), static_cast<int>(cert_pem.size()));
    BIO* key_bio = BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size()));
    X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
    bool ok = context && cert && key && SSL_CTX_use_certificate(context, cert) == 1 &&
              SSL_CTX_use_PrivateKey(context, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(cert_bio);
    BIO_free(key_bio);
    if (!ok) throw std::runtime_error("test server: TLS context");
    return context;
}

// Bytes to and from one connection, through TLS when it has a session.
class Stream {
  public:
    Stream(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}

    long read(char* buffer, std::size_t size) {
        if (ssl_) return SSL_read(ssl_, buffer, static_cast<int>(size));
        return ::recv(fd_, buffer, size, 0);
    }

    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            long sent = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                             : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

  private:
    int fd_;
    SSL* ssl_;
};

// Reads one request; nothing at the end of the connection or on a malformed one.
std::optional<TestRequest> read_request(Stream& stream, std::string& pending) {
    std::size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
        char buffer[16384];
        long got = stream.read(buffer, sizeof buffer);
        if (got <= 0) return std::nullopt;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
    std::string head = pending.substr(0, end);
    pending.erase(0, end + 4);

    TestRequest request;
    std::size_t line_end = head.find("\r\n");
    std::string line = head.substr(0, line_end);
    std::size_t first = line.find(' ');
    std::size_t second = line.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) return std::nullopt;
    request.method = line.substr(0, first);
    request.target = line.substr(first + 1, second - first - 1);
    while (line_end != std::string::npos) {
        std::size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        std::string header = head.substr(start, line_end - start);
        std::size_t colon = header.find(':');
        if (colon == std::string::npos) continue;
        std::size_t value = header.find_first_not_of(' ', colon + 1);
        request.headers.emplace_back(header.substr(0, colon),
                                     value == std::string::npos ? "" : header.substr(value));
    }
    std::size_t length = 0;
    if (auto declared = request.header("Content-Length")) length = std::stoull(*declared);
    while (pending.size() < length) {
        char buffer[16384];
        long got = stream.read(buffer, sizeof buffer);
        if (got <= 0) return std::nullopt;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
    request.body = pending.substr(0, length);
    pending.erase(0, length);
    return request;
}

std::string reason_of(int status) {
    std::string text = http_status_text(status);
    std::string phrase = text.substr(text.find(' ') + 1);
    return phrase == "<unknown status code>" ? "Whatever" : phrase;
}

void reset(int fd) {
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

}  // namespace

std::optional<std::string> TestRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (same_name(key, name)) return value;
    }
    return std::nullopt;
}

TestResponse TestResponse::json(std::string body, int status) {
    TestResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}};
    response.body = std::move(body);
    return response;
}

TestServer::TestServer(TestHandler handler, Tls tls) : handler_(std::move(handler)) {
    ::signal(SIGPIPE, SIG_IGN);
    tls_context_ = server_context(tls);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("test server: listen");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    }
    stopped_cv_.notify_all();
    [[maybe_unused]] auto written = ::write(wake_[1], "x", 1);
    acceptor_.join();
    for (auto& worker : workers_) worker.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    SSL_CTX_free(static_cast<SSL_CTX*>(tls_context_));
}

HttpSettings TestServer::client_settings() const {
    return {test_certificates().ca_file, {"::127.0.0.1:" + std::to_string(port_)}};
}

std::vector<TestRequest> TestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int TestServer::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void TestServer::wait_until_stopped(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    stopped_cv_.wait_for(lock, limit, [this] { return stopping_; });
}

void TestServer::accept_loop() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) return;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // An answer's head and body go out at once, not after the client's delayed
        // acknowledgement of the head (40 ms on loopback).
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        open_fds_.push_back(fd);
        int number = ++connections_;
        workers_.emplace_back([this, fd, number] { serve(fd, number); });
    }
}

void TestServer::serve(int fd, int connection) {
    SSL* ssl = nullptr;
    bool usable = true;
    if (tls_context_) {
        ssl = SSL_new(static_cast<SSL_CTX*>(tls_context_));
        SSL_set_fd(ssl, fd);
        usable = SSL_accept(ssl) == 1;
    }
    Stream stream(fd, ssl);
    std::string pending;
    bool clean_end = true;
    while (usable) {
        auto request = read_request(stream, pending);
        if (!request) break;
        request->connection = connection;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(*request);
        }
        TestResponse response = handler_(*request);
        if (response.hang_up) break;
        if (response.delay.count() > 0) wait_until_stopped(response.delay);

        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                           reason_of(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
        switch (response.framing) {
            case TestResponse::Framing::Length:
                head += "Content-Length: " +
                        std::to_string(response.content_length.value_or(response.body.size())) +
                        "\r\n";
                break;
            case TestResponse::Framing::Chunked:
                head += "Transfer-Encoding: chunked\r\n";
                break;
            case TestResponse::Framing::Close:
                head += "Connection: close\r\n";
                break;
        }
        head += "\r\n";
        if (!stream.write(head)) break;

        std::string_view body = response.body;
        std::optional<std::size_t> cut =
            response.stall_after ? response.stall_after : response.reset_after;
        if (cut) body = body.substr(0, std::min(*cut, body.size()));
        bool chunked = response.framing == TestResponse::Framing::Chunked;
        bool sent = true;
        for (std::size_t at = 0; sent && at < body.size(); at += 65536) {
            std::string_view piece = body.substr(at, 65536);
            if (chunked) {
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                sent = stream.write(size) && stream.write(piece) && stream.write("\r\n");
            } else {
                sent = stream.write(piece);
            }
        }
        if (!sent) break;
        if (response.reset_after) {
            // The client reads what was sent before the reset discards it.
            wait_until_stopped(std::chrono::milliseconds(100));
            reset(fd);
            clean_end = false;
            break;
        }
        if (response.stall_after) {
            wait_until_stopped(std::chrono::hours(1));
            break;
        }
        if (chunked && !stream.write("0\r\n\r\n")) break;
        if (response.framing == TestResponse::Framing::Close) break;
        auto connection_header = request->header("Connection");
        if (connection_header && same_name(*connection_header, "close")) break;
    }
    if (ssl) {
        if (clean_end && usable) SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    std::lock_guard lock(mutex_);
    open_fds_.erase(std::find(open_fds_.begin(), open_fds_.end(), fd));
    ::close(fd);
}

}  // namespace tv::testdata
