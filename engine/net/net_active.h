#pragma once

// Finding net files, describing the active net, and writing a net file's raw image.

#include <string>

namespace jq {
inline namespace JQ_TIER_NS {

// The folder of the running executable with its trailing "/", or empty when unknown.
std::string executable_dir();

// The path under which the net file `name` opens for reading: an absolute name as it is, any
// other next to the executable and then in the current folder; empty when none. `looked_in`
// (when given) receives the places tried.
std::string find_net_file(const std::string& name, std::string* looked_in = nullptr);

// "small" while a net is active, else "none".
std::string net_type_name();

// "small (QNN W <width>, md5 <digest>)" while a net is active, else "none".
std::string describe_net();

// How the active net's file was stored: raw size, or the compressed form and its decoding.
std::string net_load_summary();

// Writes the raw image of the net file `in` to `out` (compressed forms decoded, anything else
// copied), replacing `out` durably; an `out` that is not a regular file is refused. False with a
// reason in `error`.
bool convert_net(const std::string& in, const std::string& out, std::string* error = nullptr);

}  // namespace JQ_TIER_NS
}  // namespace jq
