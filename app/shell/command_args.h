// The arguments of a command call: their declared keys and types, and their extraction from the
// call's JSON object with the texts the interface receives when an argument does not fit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

using Bytes = std::vector<std::uint8_t>;

enum class ArgType {
    Text,      // std::string
    Integer,   // std::int64_t; a fraction is refused
    Unsigned,  // std::uint64_t; negative numbers and fractions are refused
    Number,    // double; any number
    Boolean,   // bool
    Value,     // Json; anything, null included
    Integers,  // std::vector<std::int64_t>
    Texts,     // std::vector<std::string>
    Values,    // std::vector<Json>
    Bytes,     // Bytes: numbers from 0 to 255
};

struct ArgSpec {
    std::string_view key;
    ArgType type;
    bool required = true;
};

using ArgValue =
    std::variant<std::string, std::int64_t, std::uint64_t, double, bool, Json,
                 std::vector<std::int64_t>, std::vector<std::string>, std::vector<Json>, Bytes>;

// The extracted arguments of one call, by key. Optional arguments that were absent or null are
// missing; every other key holds the type its spec declares.
class Args {
  public:
    template <class T>
    const T& get(std::string_view key) const {
        return std::get<T>(*find_value(key));
    }
    template <class T>
    std::optional<T> find(std::string_view key) const {
        const ArgValue* value = find_value(key);
        if (!value) return std::nullopt;
        return std::get<T>(*value);
    }
    bool has(std::string_view key) const { return find_value(key) != nullptr; }

    void set(std::string_view key, ArgValue value) {
        values_.emplace_back(std::string(key), std::move(value));
    }

  private:
    const ArgValue* find_value(std::string_view key) const;
    std::vector<std::pair<std::string, ArgValue>> values_;
};

// The body of a call: a JSON value, normally an object, or a raw byte payload.
using CallBody = std::variant<Json, Bytes>;

// Takes the declared arguments out of `body` in order; the first that fails ends the extraction.
// A missing key or a bytes payload is named plainly; a value of the wrong type gives
// "invalid args `key` for command `name`: " and the JSON reader's reason.
Result<Args> extract_args(std::string_view command, const std::vector<ArgSpec>& specs,
                          const CallBody& body);

}  // namespace tv
