#include "app/shell/json_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>

#include "app/shell/compact_json.h"

namespace tv {

bool valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        int extra;
        std::uint32_t min;
        std::uint32_t value;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, value = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

namespace {

// A failure of the parse: its reason and the offset just past the faulty byte (the end of the
// text for a premature end).
struct Fault {
    std::string reason;
    std::size_t end;
};

class Parser {
  public:
    Parser(std::string_view text, const JsonMemberCheck& check) : text_(text), check_(check) {}

    Json parse_document() {
        Json value = parse_value();
        skip_blanks();
        if (pos_ < text_.size()) fail_here("trailing characters");
        return value;
    }

    std::string describe(const Fault& fault) const {
        std::size_t line = 1;
        std::size_t line_start = 0;
        for (std::size_t i = 0; i < fault.end && i < text_.size(); ++i) {
            if (text_[i] == '\n') ++line, line_start = i + 1;
        }
        return fault.reason + " at line " + std::to_string(line) + " column " +
               std::to_string(fault.end - line_start);
    }

  private:
    [[noreturn]] void fail_at(std::string reason, std::size_t end) {
        throw Fault{std::move(reason), end};
    }
    // The faulty byte is the one under the cursor (or the end of the text).
    [[noreturn]] void fail_here(std::string reason) {
        fail_at(std::move(reason), pos_ < text_.size() ? pos_ + 1 : pos_);
    }

    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }

    void skip_blanks() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
            ++pos_;
        }
    }

    Json parse_value() {
        skip_blanks();
        if (at_end()) fail_here("EOF while parsing a value");
        switch (peek()) {
            case 'n':
                parse_word("null");
                return nullptr;
            case 't':
                parse_word("true");
                return true;
            case 'f':
                parse_word("false");
                return false;
            case '"':
                return parse_string();
            case '[':
                return parse_array();
            case '{':
                return parse_object();
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parse_number();
                fail_here("expected value");
        }
    }

    void parse_word(std::string_view word) {
        for (char expected : word) {
            if (at_end()) fail_here("EOF while parsing a value");
            if (peek() != expected) fail_here("expected ident");
            ++pos_;
        }
    }

    bool digit_here() const { return !at_end() && peek() >= '0' && peek() <= '9'; }

    void require_digit() {
        if (at_end()) fail_here("EOF while parsing a value");
        if (!digit_here()) fail_here("invalid number");
    }

    Json parse_number() {
        std::size_t start = pos_;
        bool negative = peek() == '-';
        if (negative) ++pos_;
        require_digit();
        if (peek() == '0') {
            ++pos_;
            if (digit_here()) fail_here("invalid number");
        } else {
            while (digit_here()) ++pos_;
        }
        bool fraction = false;
        if (!at_end() && peek() == '.') {
            ++pos_;
            require_digit();
            while (digit_here()) ++pos_;
            fraction = true;
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            ++pos_;
            if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
            require_digit();
            while (digit_here()) ++pos_;
            fraction = true;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        if (!fraction) {
            if (negative) {
                std::int64_t value;
                if (std::from_chars(first, last, value).ec == std::errc()) return value;
            } else {
                std::uint64_t value;
                if (std::from_chars(first, last, value).ec == std::errc()) return value;
            }
        }
        double value;
        auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc::result_out_of_range) {
            // An underflow reads as zero; only an overflow is out of range.
            bool tiny = false;
            for (const char* c = first; c < last && *c != 'e' && *c != 'E'; ++c) {
                if (*c >= '1' && *c <= '9') tiny = true;
            }
            std::string_view digits(first, static_cast<std::size_t>(last - first));
            auto e = digits.find_first_of("eE");
            if (tiny && e != std::string_view::npos && digits.substr(e + 1).starts_with('-')) {
                return negative ? -0.0 : 0.0;
            }
            fail_at("number out of range", pos_);
        }
        (void)end;
        return value;
    }

    unsigned hex_escape() {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_end()) fail_here("EOF while parsing a string");
            char c = peek();
            unsigned digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                fail_here("invalid escape");
            }
            value = value * 16 + digit;
            ++pos_;
        }
        return value;
    }

    std::string parse_string() {
        ++pos_;  // the opening quote
        std::string out;
        while (true) {
            if (at_end()) fail_here("EOF while parsing a string");
            char c = peek();
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                fail_here("control character (\\u0000-\\u001F) found while parsing a string");
            }
            if (c != '\\') {
                out += c;
                ++pos_;
                continue;
            }
            ++pos_;
            if (at_end()) fail_here("EOF while parsing a string");
            char escape = peek();
            ++pos_;
            switch (escape) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    append_utf8(out, code_point());
                    break;
                default:
                    fail_at("invalid escape", pos_);
            }
        }
    }

    // The code point of a "\u" escape whose "u" has been read, joining a surrogate pair.
    std::uint32_t code_point() {
        unsigned first = hex_escape();
        if (first >= 0xDC00 && first <= 0xDFFF) {
            fail_at("lone leading surrogate in hex escape", pos_);
        }
        if (first < 0xD800 || first > 0xDBFF) return first;
        if (at_end()) fail_here("EOF while parsing a string");
        if (peek() != '\\') fail_here("unexpected end of hex escape");
        ++pos_;
        if (at_end()) fail_here("EOF while parsing a string");
        if (peek() != 'u') fail_here("unexpected end of hex escape");
        ++pos_;
        unsigned second = hex_escape();
        if (second < 0xDC00 || second > 0xDFFF) {
            fail_at("lone leading surrogate in hex escape", pos_);
        }
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    void enter() {
        if (++depth_ > kJsonMaxDepth) fail_here("recursion limit exceeded");
        ++pos_;
    }

    Json parse_array() {
        enter();
        Json array = Json::array();
        skip_blanks();
        if (at_end()) fail_here("EOF while parsing a list");
        if (peek() == ']') {
            ++pos_;
            --depth_;
            return array;
        }
        while (true) {
            array.push_back(parse_value());
            skip_blanks();
            if (at_end()) fail_here("EOF while parsing a list");
            if (peek() == ']') break;
            if (peek() != ',') fail_here("expected `,` or `]`");
            ++pos_;
            skip_blanks();
            if (!at_end() && peek() == ']') fail_here("trailing comma");
        }
        ++pos_;
        --depth_;
        return array;
    }

    Json parse_object() {
        enter();
        bool top = depth_ == 1;
        Json object = Json::object();
        skip_blanks();
        if (at_end()) fail_here("EOF while parsing an object");
        if (peek() == '}') {
            ++pos_;
            --depth_;
            return object;
        }
        while (true) {
            if (at_end()) fail_here("EOF while parsing a value");
            if (peek() != '"') fail_here("key must be a string");
            std::string key = parse_string();
            check_member(top, key, nullptr);
            skip_blanks();
            if (at_end()) fail_here("EOF while parsing an object");
            if (peek() != ':') fail_here("expected `:`");
            ++pos_;
            Json value = parse_value();
            check_member(top, key, &value);
            object[key] = std::move(value);
            skip_blanks();
            if (at_end()) fail_here("EOF while parsing an object");
            if (peek() == '}') break;
            if (peek() != ',') fail_here("expected `,` or `}`");
            ++pos_;
            skip_blanks();
            if (!at_end() && peek() == '}') fail_here("trailing comma");
        }
        ++pos_;
        --depth_;
        return object;
    }

    void check_member(bool top, const std::string& key, const Json* value) {
        if (!top || !check_) return;
        if (auto reason = check_(key, value)) fail_at(std::move(*reason), pos_);
    }

    std::string_view text_;
    const JsonMemberCheck& check_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

Result<Json> parse_json(std::string_view text, const JsonMemberCheck& check) {
    if (!valid_utf8(text)) return AppError::storage("stream did not contain valid UTF-8");
    Parser parser(text, check);
    try {
        return parser.parse_document();
    } catch (const Fault& fault) {
        return AppError::storage(parser.describe(fault));
    }
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
    // Non-blocking, so a FIFO in the file's place is refused instead of waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return AppError::io(os_error_text(errno));
    struct stat info;
    int code = 0;
    std::string text;
    if (::fstat(fd, &info) != 0) {
        code = errno;
    } else if (S_ISDIR(info.st_mode)) {
        code = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return AppError::io("不是普通文件: " + path.string());
    } else {
        text.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        while (true) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) code = errno;
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (code) return AppError::io(os_error_text(code));
    return text;
}

Result<Json> read_json_file(const std::filesystem::path& path, const JsonMemberCheck& check) {
    auto text = read_text_file(path);
    if (!text) return std::move(text).error();
    return parse_json(*text, check);
}

std::string json_unexpected_text(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "boolean `" + value.dump() + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case Json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case Json::value_t::string:
            return "string " + compact_json(value);
        case Json::value_t::array:
            return "sequence";
        default:
            return "map";
    }
}

}  // namespace tv
