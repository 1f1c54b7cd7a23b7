// The strict JSON reader of files the user or the program wrote: scheme files, the preset
// manifest, files the interface asks to read. Its failures read "<reason> at line L column C",
// the column counting the bytes of that line up to and including the faulty one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

// Nesting deeper than this many arrays and objects is "recursion limit exceeded".
inline constexpr int kJsonMaxDepth = 127;

// Whether the bytes are UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view text);

// Appends the UTF-8 form of one Unicode scalar value.
void append_utf8(std::string& out, char32_t code);

// Looks at one member of the top-level object while it is read: first after its key with a null
// `value`, then after its value. A reason returned ends the read with that reason at that place.
using JsonMemberCheck =
    std::function<std::optional<std::string>(const std::string& key, const Json* value)>;

// Parses exactly one value: UTF-8 first ("stream did not contain valid UTF-8"), then the value,
// blanks (space, tab, LF, CR) around it and nothing else. Numbers keep their kind: integers stay
// integers, anything with a fraction or exponent is floating point. A repeated key keeps its last
// value. Failures are Storage errors with the reader's text.
Result<Json> parse_json(std::string_view text, const JsonMemberCheck& check = {});

// The bytes of a whole regular file, unchecked. Io with the system's text when it cannot be
// read; a file that is not a regular file is refused unread, a folder with the system's text,
// anything else (a FIFO, device, socket) with "不是普通文件: <path>"; a FIFO is never waited on.
Result<std::string> read_text_file(const std::filesystem::path& path);

// Reads a whole regular file and parses it. A file that cannot be read is an Io error with the
// system's text.
Result<Json> read_json_file(const std::filesystem::path& path, const JsonMemberCheck& check = {});

// How the reader names a value it did not expect, as in "invalid type: integer `5`, expected a
// string".
std::string json_unexpected_text(const Json& value);

}  // namespace tv
