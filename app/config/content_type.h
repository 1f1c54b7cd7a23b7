// The content type of an embedded interface file, told from its leading bytes and its name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tv {

// The type of a known file format whose signature starts `bytes` (never "text/plain"), or
// an empty view.
std::string_view sniff_content_type(std::span<const std::uint8_t> bytes);

// The type by the text after the last '.' of `path`; unknown endings give "text/html".
std::string_view content_type_for_name(std::string_view path);

// The sniffed type unless `path` ends in ".svg", else the type by name.
std::string_view embedded_content_type(std::span<const std::uint8_t> bytes, std::string_view path);

}  // namespace tv
