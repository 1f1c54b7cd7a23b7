// A schemes folder and a resource folder with its presets folder, fresh for each test.
#pragma once

#include <filesystem>
#include <string>

#include "app/shell/json_reader.h"
#include "app/shell/json_writer.h"
#include "app/shell/log_capture_testing.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {

class SchemeFolders {
  public:
    std::filesystem::path schemes() const { return root_.path() / "schemes"; }
    std::filesystem::path resources() const { return root_.path() / "resources"; }
    std::filesystem::path presets() const { return resources() / "presets" / "schemes"; }

    // A scheme file's text, written as given.
    void put_scheme(const std::string& file, const std::string& text) const {
        write_file(schemes() / file, text);
    }
    void put_preset(const std::string& file, const std::string& text) const {
        write_file(presets() / file, text);
    }
    Json scheme_file(const std::string& id) const {
        return *parse_json(read_file(schemes() / (id + ".json")));
    }
    bool has_scheme_file(const std::string& id) const {
        return std::filesystem::exists(schemes() / (id + ".json"));
    }
    std::string manifest() const { return read_file(schemes() / ".builtin.json"); }

  private:
    TempFolder root_;
};

// A valid scheme text named `name`, with an optional extra member ("\"k\": v").
inline std::string scheme_text(const std::string& name, const std::string& extra = "") {
    return R"({"format": "tolvane-scheme", "version": 1, "id": "x", "name": ")" + name + "\"" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

}  // namespace tv
