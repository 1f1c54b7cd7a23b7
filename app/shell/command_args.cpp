#include "app/shell/command_args.h"

#include <limits>

#include "app/shell/json_reader.h"

namespace tv {

namespace {

// The reader's description of a value that does not fit.
struct Mismatch {
    std::string reason;
};

Mismatch invalid_type(const Json& value, std::string_view expected) {
    return {"invalid type: " + json_unexpected_text(value) + ", expected " + std::string(expected)};
}

Mismatch invalid_value(const Json& value, std::string_view expected) {
    return {"invalid value: " + json_unexpected_text(value) + ", expected " +
            std::string(expected)};
}

// One JSON value read as T, or why it does not fit.
template <class T>
using Read = std::variant<T, Mismatch>;

Read<std::string> read_text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return invalid_type(v, "a string");
}

Read<std::int64_t> read_integer(const Json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max()) {
            return static_cast<std::int64_t>(v.get<std::uint64_t>());
        }
        return invalid_value(v, "i64");
    }
    return invalid_type(v, "i64");
}

Read<std::uint64_t> read_unsigned(const Json& v, std::uint64_t max, std::string_view name) {
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
        std::uint64_t n = v.is_number_unsigned()
                              ? v.get<std::uint64_t>()
                              : static_cast<std::uint64_t>(v.get<std::int64_t>());
        if (n <= max) return n;
        return invalid_value(v, name);
    }
    if (v.is_number_integer()) return invalid_value(v, name);
    return invalid_type(v, name);
}

Read<double> read_number(const Json& v) {
    if (v.is_number()) return v.get<double>();
    return invalid_type(v, "f64");
}

Read<bool> read_boolean(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    return invalid_type(v, "a boolean");
}

template <class T, class ReadOne>
Read<std::vector<T>> read_array(const Json& v, ReadOne read_one) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    std::vector<T> items;
    items.reserve(v.size());
    for (const Json& element : v) {
        auto item = read_one(element);
        if (item.index() == 1) return std::get<1>(std::move(item));
        items.push_back(std::get<0>(std::move(item)));
    }
    return items;
}

template <class T>
Read<ArgValue> widen(Read<T> read) {
    if (read.index() == 1) return std::get<1>(std::move(read));
    return ArgValue(std::get<0>(std::move(read)));
}

Read<ArgValue> read_arg(const Json& v, ArgType type) {
    switch (type) {
        case ArgType::Text:
            return widen(read_text(v));
        case ArgType::Integer:
            return widen(read_integer(v));
        case ArgType::Unsigned:
            return widen(read_unsigned(v, std::numeric_limits<std::uint64_t>::max(), "u64"));
        case ArgType::Number:
            return widen(read_number(v));
        case ArgType::Boolean:
            return widen(read_boolean(v));
        case ArgType::Value:
            return ArgValue(v);
        case ArgType::Integers:
            return widen(read_array<std::int64_t>(v, read_integer));
        case ArgType::Texts:
            return widen(read_array<std::string>(v, read_text));
        case ArgType::Values:
            return widen(read_array<Json>(v, [](const Json& e) { return Read<Json>(e); }));
        case ArgType::Bytes:
            return widen(read_array<std::uint8_t>(v, [](const Json& e) -> Read<std::uint8_t> {
                auto byte = read_unsigned(e, 255, "u8");
                if (byte.index() == 1) return std::get<1>(std::move(byte));
                return static_cast<std::uint8_t>(std::get<0>(byte));
            }));
    }
    return Mismatch{"unknown argument type"};
}

AppError invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
    return AppError::bad_request("invalid args `" + std::string(key) + "` for command `" +
                                 std::string(command) + "`: " + std::string(reason));
}

}  // namespace

const ArgValue* Args::find_value(std::string_view key) const {
    for (const auto& [name, value] : values_) {
        if (name == key) return &value;
    }
    return nullptr;
}

Result<Args> extract_args(std::string_view command, const std::vector<ArgSpec>& specs,
                          const CallBody& body) {
    Args args;
    for (const ArgSpec& spec : specs) {
        const std::string name(command), key(spec.key);
        if (std::holds_alternative<Bytes>(body)) {
            return AppError::bad_request("command " + name + " expected a value for key " + key +
                                         " but the IPC call used a bytes payload");
        }
        const Json& object = std::get<Json>(body);
        auto member = object.is_object() ? object.find(key) : object.end();
        bool absent = !object.is_object() || member == object.end();
        if (absent || (!spec.required && member->is_null())) {
            if (!spec.required) continue;
            return AppError::bad_request("command " + name + " missing required key " + key);
        }
        auto value = read_arg(*member, spec.type);
        if (value.index() == 1) return invalid_args(command, key, std::get<1>(value).reason);
        args.set(spec.key, std::get<0>(std::move(value)));
    }
    return args;
}

}  // namespace tv
