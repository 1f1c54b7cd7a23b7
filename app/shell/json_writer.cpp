#include "app/shell/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "app/shell/json_reader.h"

namespace tv {

namespace {

constexpr char kHex[] = "0123456789abcdef";

struct BadText {};

void write_string(std::string& out, const std::string& text) {
    if (!valid_utf8(text)) throw BadText{};
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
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
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xF];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void write_value(std::string& out, const Json& value, int depth) {
    auto indent = [&](int level) {
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (value.type()) {
        case Json::value_t::object: {
            if (value.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out += ',';
                first = false;
                indent(depth + 1);
                write_string(out, key);
                out += ": ";
                write_value(out, member, depth + 1);
            }
            indent(depth);
            out += '}';
            return;
        }
        case Json::value_t::array: {
            if (value.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            bool first = true;
            for (const Json& element : value) {
                if (!first) out += ',';
                first = false;
                indent(depth + 1);
                write_value(out, element, depth + 1);
            }
            indent(depth);
            out += ']';
            return;
        }
        case Json::value_t::string:
            write_string(out, value.get_ref<const std::string&>());
            return;
        case Json::value_t::number_float:
            out += json_double_text(value.get<double>());
            return;
        default:
            out += value.dump();
    }
}

}  // namespace

std::string json_double_text(double value) {
    if (!std::isfinite(value)) return "null";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    // The shortest digits come from the scientific form "d.ddde±x"; they are then placed the way
    // a reader expects to see them.
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                             std::chars_format::scientific)
                   .ptr;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    auto e = text.find('e');
    std::string digits(1, text[0]);
    if (e > 1) digits += text.substr(2, e - 2);
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    int length = static_cast<int>(digits.size());
    int point = exponent + 1;  // digits before the decimal point
    std::string out = value < 0 ? "-" : "";
    auto size = [](int n) { return static_cast<std::size_t>(n); };
    if (point >= length && point <= 16) {
        out.append(digits).append(size(point - length), '0').append(".0");
    } else if (point > 0 && point <= 16) {
        out.append(digits, 0, size(point)).append(1, '.').append(digits, size(point));
    } else if (point > -5 && point <= 0) {
        out.append("0.").append(size(-point), '0').append(digits);
    } else {
        out.append(1, digits[0]);
        if (length > 1) out.append(1, '.').append(digits, 1);
        out.append(1, 'e').append(std::to_string(point - 1));
    }
    return out;
}

Result<std::string> pretty_json(const Json& value) {
    std::string out;
    try {
        write_value(out, value, 0);
    } catch (const BadText&) {
        return AppError::storage("invalid UTF-8 in a string");
    }
    return out;
}

}  // namespace tv
