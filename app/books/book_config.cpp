#include "app/books/book_config.h"

#include "app/books/book_params.h"

namespace tv {

namespace {

struct Setting {
    const char* key;
    bool (*accepts)(const Json&);
    Json fallback;
};

// In the order an update applies them.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> table = {
        {"cloudLibraryEnabled", [](const Json& v) { return v.is_boolean(); }, false},
        {"cloudTimeout", is_non_negative_integer, 5000},
        {"moveSelectionStrategy", [](const Json& v) { return v.is_string(); }, "bestScore"},
    };
    return table;
}

const Json* accepted_member(const Json& object, const char* key, bool (*accepts)(const Json&)) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    if (found == object.end() || !accepts(*found)) return nullptr;
    return &*found;
}

}  // namespace

Json read_book_config(const Json& library) {
    Json config{{"localLibraries", read_book_list(library)}};
    for (const Setting& setting : settings()) {
        const Json* stored = accepted_member(library, setting.key, setting.accepts);
        config[setting.key] = stored ? *stored : setting.fallback;
    }
    return config;
}

Result<void> update_book_config(JsonStore& library, const Json& config) {
    for (const Setting& setting : settings()) {
        const Json* given = accepted_member(config, setting.key, setting.accepts);
        if (!given) continue;
        if (auto saved = json_store_set(library, setting.key, *given); !saved) return saved;
    }
    return {};
}

Json read_book_list(const Json& library) {
    const Json* list =
        accepted_member(library, "localLibraries", [](const Json& v) { return v.is_array(); });
    return list ? *list : Json::array();
}

}  // namespace tv
