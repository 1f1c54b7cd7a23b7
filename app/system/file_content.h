// Whole files for the interface: bytes as Base64 text, JSON documents, plain text, and the copy
// of one file. Every file written replaces its old content in one step, so a failed write leaves
// the old file whole.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

// The file's bytes as Base64 text.
Result<Json> file_read_binary_file(const std::string& path);

// Decodes the text after the last comma of `base64_data` (all of it without one), "Base64解码失败:
// " and the reason when it is not canonical Base64, then writes the bytes. Answers `path`.
Result<Json> file_write_binary_file(const std::string& path, std::string_view base64_data);

// One JSON value, read strictly: UTF-8, one value, at most 127 nested levels, reasons at line and
// column.
Result<Json> file_read_json_file(const std::string& path);

// `data` in the pretty form with keys in byte order ("null" for null). Answers `path`.
Result<Json> file_write_json_file(const std::string& path, const Json& data);

// The UTF-8 bytes of `content`, unchanged. Answers `path`.
Result<Json> file_write_text_file(const std::string& path, std::string_view content);

// Replaces `dest` with the bytes of the regular file `src`. Answers true.
Result<Json> file_copy_file(const std::string& src, const std::string& dest);

}  // namespace tv
