#include "engine/net/net_active.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "common/durable_replace.h"
#include "engine/net/net_compressed.h"
#include "engine/net/net_format.h"
#include "engine/net/net_load.h"
#include "engine/net/reason.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

bool opens_for_reading(const std::string& path) {
    std::FILE* f = open_utf8(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool is_absolute(const std::string& name) {
    return !name.empty() &&
           (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
}

}  // namespace

std::string executable_dir() {
    std::vector<char> buffer(32768);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || std::size_t(n) >= buffer.size()) return {};
    std::string path(buffer.data(), std::size_t(n));
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string find_net_file(const std::string& name, std::string* looked_in) {
    if (is_absolute(name)) {
        if (looked_in) *looked_in = name;
        return opens_for_reading(name) ? name : std::string();
    }
    const std::string dir = executable_dir();
    if (looked_in) *looked_in = (dir.empty() ? "" : dir + name + ", ") + "./" + name;
    if (!dir.empty() && opens_for_reading(dir + name)) return dir + name;
    if (opens_for_reading(name)) return name;
    return {};
}

std::string net_type_name() {
    return qnn_net.net_loaded ? "small" : "none";
}

std::string describe_net() {
    if (!qnn_net.net_loaded) return "none";
    return "small (QNN W " + std::to_string(qnn_net.width) + ", md5 " + qnn_net.active_info.md5 +
           ")";
}

std::string net_load_summary() {
    const NetFileInfo& info = qnn_net.active_info;
    if (std::string(info.storage) == "raw")
        return "raw " + std::to_string(info.file_bytes) + " bytes";
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", info.decode_ms);
    return "compressed " + std::string(info.storage) + " " + std::to_string(info.file_bytes) +
           " -> " + std::to_string(info.image_bytes) + " bytes, CRC-32 ok, decoded in " + ms +
           " ms";
}

bool convert_net(const std::string& in, const std::string& out, std::string* error) {
    try {
        UniqueFile file(open_utf8(in, "rb"));
        if (!file) return fail_with(error, "cannot open " + in);
        std::vector<std::uint8_t> content;
        if (!read_whole_file(file.get(), content)) return fail_with(error, "read error " + in);
        file.reset();
        if (is_compressed_net(content.data(), content.size())) {
            std::vector<std::uint8_t> image;
            if (!decode_compressed_net(content.data(), content.size(), image, error)) return false;
            content.swap(image);
        }
        int code = common::durable_replace(
            out, {reinterpret_cast<const char*>(content.data()), content.size()});
        if (code == common::kNotRegularFile)
            return fail_with(error, "cannot write " + out + ": not a regular file");
        if (code != 0) return fail_with(error, "cannot write " + out);
        return true;
    } catch (const std::bad_alloc&) {
        return fail_with(error, "QNN: out of memory");
    }
}

}  // namespace JQ_TIER_NS
}  // namespace jq
