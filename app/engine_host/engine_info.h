// What an engine says of itself during its handshake: its "id name", "id author" and "option"
// lines, read to the letter of the option grammar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/json_store.h"

namespace tv {

struct EngineOption {
    std::string param_name;
    std::string type;
    std::optional<std::string> default_value;
    std::optional<std::int64_t> min;
    std::optional<std::int64_t> max;
    std::vector<std::string> options;  // the words after each " var "

    bool operator==(const EngineOption&) const = default;
};

struct EngineInfo {
    std::optional<std::string> name;
    std::optional<std::string> author;
    std::vector<EngineOption> options;
};

// The first word after each " var " of `rest`, each occurrence up to the next; an occurrence
// followed by white space alone gives nothing.
std::vector<std::string> split_option_vars(std::string_view rest);

// Never fails: a malformed option line is skipped or gives absent fields.
EngineInfo parse_engine_info(const std::vector<std::string>& lines);

// All six keys, absent values as null.
Json serialize_engine_option(const EngineOption& option);

}  // namespace tv
