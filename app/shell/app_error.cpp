#include "app/shell/app_error.h"

#include <cstdio>
#include <cstring>

#include "app/shell/compact_json.h"

namespace tv {

std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Io:
            return "Io";
        case ErrorKind::Engine:
            return "Engine";
        case ErrorKind::Storage:
            return "Storage";
        case ErrorKind::Detect:
            return "Detect";
        case ErrorKind::BadRequest:
            return "BadRequest";
        case ErrorKind::Screenshot:
            return "Screenshot";
        case ErrorKind::Internal:
            return "Internal";
        case ErrorKind::Http:
            return "Http";
        case ErrorKind::Automation:
            return "Automation";
        case ErrorKind::Sqlite:
            return "Sqlite";
    }
    return "Internal";
}

namespace {

// A string literal in the form diagnostics print it: quotes, backslashes and control characters
// escaped, every other byte (UTF-8 included) as it stands.
std::string quoted_literal(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string AppError::debug() const {
    std::string out(error_kind_name(kind));
    out += '(';
    out += quoted_literal(message);
    out += ')';
    return out;
}

std::string os_error_text(int code) {
    char buffer[256];
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(code) + ")";
}

std::optional<std::string> failure_message(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& text) {
        return text;
    } catch (const char* text) {
        return text;
    } catch (...) {
    }
    return std::nullopt;
}

void to_json(nlohmann::json& j, const AppError& error) {
    j = error.text();
}

std::string error_reply_text(const AppError& error) {
    try {
        return nlohmann::json(error.text()).dump();
    } catch (const nlohmann::json::exception& e) {
        return compact_json(e.what());
    }
}

}  // namespace tv
