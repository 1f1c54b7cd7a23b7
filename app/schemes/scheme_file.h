// One connection scheme is one JSON object in its own file, "<id>.json" in the schemes folder;
// the file stem is the scheme's identifier. The interface owns most keys; these functions read
// and set only the identity, the format marks and the keys derived on every read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

inline constexpr std::string_view kGenericId = "generic";
inline constexpr std::string_view kGenericName = "通用方案";

// exe_dir() / "schemes".
std::filesystem::path schemes_dir();
// `folder` / (id + ".json").
std::filesystem::path scheme_file_path(const std::filesystem::path& folder, std::string_view id);

// A name cleaned up to the point where only the reserved names remain to be refused: outer
// Unicode White_Space trimmed, controls and \ / : * ? " < > | turned into "-", leading and
// trailing blanks, "-" and "." dropped, at most 60 characters.
std::string clean_scheme_name(std::string_view name);
// The file stem a name gives: its clean form, or "" when that is empty, "generic" in any ASCII
// case, "通用方案" or a device name (con, prn, aux, nul, com1-9, lpt1-9 in any ASCII case).
std::string scheme_file_stem(std::string_view name);

// BadRequest "方案 id 不合法" unless the identifier is non-empty and holds no "/", "\", ".." or
// NUL, so it can never name a path outside the folder.
Result<void> check_scheme_id(std::string_view id);
// The string `id` of an object, else "".
std::string scheme_id_of(const Json& value);
// The format mark, version 1 and an identifier, in that order; BadRequest with the first failure.
Result<void> validate_scheme(const Json& value);
// Makes an object's `id` the stem and its `name` the stem ("通用方案" for "generic").
void set_scheme_identity(Json& value, std::string_view stem);
// Drops `builtin`, `legacyId`, `builtinHash` and `userModified` from an object.
void strip_derived_keys(Json& value);
// Writes the value in its pretty form as "<scheme_id_of(value)>.json" in `folder`, creating the
// folder; the old file stays whole when the write fails.
Result<void> write_scheme_file(const std::filesystem::path& folder, const Json& value);

// The general scheme as the listing creates it when there is none.
Json default_general_scheme();

// Writes the value's pretty form as the file `path`, replacing it whole: Storage when it cannot
// be written out, Io with the system's text when the file cannot.
Result<void> write_pretty_json_file(const std::filesystem::path& path, const Json& value);

// Io with the system's text for a failed file-system call.
AppError fs_error(const std::error_code& error);

}  // namespace tv
