#include "engine/net/net_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/net/aligned.h"
#include "engine/net/fast_head.h"
#include "engine/net/le_bytes.h"
#include "engine/net/md5.h"
#include "engine/net/net_compressed.h"
#include "engine/net/net_format.h"
#include "engine/net/reason.h"

namespace jq {
inline namespace JQ_TIER_NS {

std::FILE* open_utf8(const std::string& path, const char* mode) {
    int flags = O_CLOEXEC | O_NONBLOCK;  // a FIFO in a file's place is refused, never waited on
    if (mode[0] == 'r') flags |= O_RDONLY;
    if (mode[0] == 'w') flags |= O_WRONLY | O_CREAT | O_TRUNC;
    if (mode[0] == 'a') flags |= O_WRONLY | O_CREAT | O_APPEND;
    const int fd = ::open(path.c_str(), flags, 0666);  // file names here are UTF-8 already
    if (fd < 0) return nullptr;
    struct stat st;
    std::FILE* f = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        f = ::fdopen(fd, mode);
    if (!f) ::close(fd);
    return f;
}

bool read_whole_file(std::FILE* f, std::vector<std::uint8_t>& content) {
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size <= 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
    content.resize(std::size_t(size));
    return std::fread(content.data(), 1, content.size(), f) == content.size();
}

namespace {

constexpr char kNotSmallNet[] =
    "not a small net: this engine supports only the small QNN net (dravonix-20261030.nnue format)";
constexpr char kUnknownFormat[] =
    "unknown net format (expected a small QNN net, raw JQQNNUE1 or JQQNNL01 / JQQNNZ01 "
    "compressed)";
constexpr char kUnsupportedHeader[] =
    "QNN: unsupported header (version 1: 16/16/16/32; version 3: L1 16|32, L2 32|64, flags sq2; "
    "W multiple of 128 up to 1024, scheme 0..3)";

// The loader's shape rules, stricter than the layout check: the shapes the kernels support.
bool supported_shape(const NetHeader& h) {
    if (h.width < 128 || h.width > std::uint32_t(kMaxWidth) || h.width % 128 != 0) return false;
    if (h.king_scheme > 3) return false;
    if (h.bucket_counts[0] != kOutputBuckets || h.bucket_counts[1] != kOutputBuckets) return false;
    if (h.version == 1) return h.l1_size == 16 && h.l2_size == 32;
    for (std::uint32_t word : h.reserved)
        if (word != 0) return false;
    return h.version == 3 && h.flags <= 1 && (h.l1_size == 16 || h.l1_size == 32) &&
           (h.l2_size == 32 || h.l2_size == 64);
}

// Releases the active buffer of one role and puts a new one of `bytes` in its place.
template <typename T>
bool replace_buffer(T*& buffer, std::size_t bytes, bool large_aligned) {
    std::free(buffer);
    void* p = large_aligned ? alloc_aligned_zeroed(bytes)
                            : std::aligned_alloc(64, (bytes + 63) / 64 * 64);
    buffer = static_cast<T*>(p);
    return p != nullptr;
}

template <typename Stack>
void copy_stacks(QnnNet& net, const std::uint8_t* image, const NetLayout& l, Stack* stacks) {
    const std::size_t w = l.width, l1 = l.l1_size, l2 = l.l2_size;
    const std::uint8_t* p = image + l.stacks_offset;
    for (int b = 0; b < kOutputBuckets; ++b) {
        Stack& s = stacks[b];
        auto take = [&p](void* dest, std::size_t bytes) {
            std::memcpy(dest, p, bytes);
            p += bytes;
        };
        take(s.l1_biases, 4 * l1);
        take(net.l1_weights + b * l1 * w, l1 * w);
        take(s.l2_biases, 4 * l2);
        take(s.l2_weights, l2 * std::size_t(l.l2_inputs));
        take(&s.out_bias, 4);
        take(s.out_weights, std::size_t(l.out_inputs));
    }
}

template <typename Stack>
void build_fast_heads(QnnNet& net, const NetLayout& l, const Stack* stacks) {
    const std::size_t block = std::size_t(l.l1_size) * l.width;
    for (int b = 0; b < kOutputBuckets; ++b) {
        const Stack& s = stacks[b];
        build_fast_head(net.fast_heads[b], l.l1_size, int(l.width), s.l1_biases,
                        net.l1_weights + b * block, s.l2_biases, s.l2_weights, s.out_bias,
                        s.out_weights);
    }
}

// Replaces the active net's weights with those of a checked image (steps that can no longer
// refuse the file, except for memory).
bool install(QnnNet& net, const std::uint8_t* image, const NetLayout& l, bool sq2,
             std::string* error) {
    const std::size_t w = l.width, f = l.feature_count;
    net.net_loaded = false;  // the old buffers go now
    net.fast_head_size = 0;
    if (!replace_buffer(net.feature_weights, 2 * w * f, true) ||
        !replace_buffer(net.psqt_weights, 4 * kOutputBuckets * f, true) ||
        !replace_buffer(net.l1_weights, kOutputBuckets * std::size_t(l.l1_size) * w, false)) {
        net.net_info_valid = false;
        return fail_with(error, "QNN: out of memory");
    }

    std::memset(net.feature_biases, 0, sizeof net.feature_biases);
    std::memcpy(net.feature_biases, image + l.biases_offset, 2 * w);
    std::memcpy(net.feature_weights, image + l.weights_offset, 2 * w * f);
    std::memcpy(net.psqt_weights, image + l.psqt_offset, 4 * kOutputBuckets * f);
    if (l.is_v3) {
        for (auto& s : net.stacks_v3) std::memset(s.l2_weights, 0, sizeof s.l2_weights);
        copy_stacks(net, image, l, net.stacks_v3);
    } else {
        copy_stacks(net, image, l, net.stacks_v1);
    }

    net.l1_size = l.l1_size;
    net.stack_kind = l.is_v3 ? 8 + int(sq2) + 2 * (l.l1_size == 32) + 4 * (l.l2_size == 64) : 0;
    if (!std::getenv("DVX_NO_FASTHEAD") && (!l.is_v3 || (l.l2_size == 32 && !sq2))) {
        try {
            if (l.is_v3)
                build_fast_heads(net, l, net.stacks_v3);
            else
                build_fast_heads(net, l, net.stacks_v1);
        } catch (const std::bad_alloc&) {
            net.net_info_valid = false;
            return fail_with(error, "QNN: out of memory");
        }
        net.fast_head_size = l.l1_size;
    }

    net.width = std::int32_t(w);
    net.pool_feature_base = std::int32_t(l.king_buckets * 1440);
    king_scheme_tables(l.king_scheme, net.king_bucket_of, net.king_mirror_of);
    net.net_generation.fetch_add(1);
    net.net_info_valid = true;
    net.active_info = net.pending_info;
    return true;
}

// Checks the raw image and installs it (everything after the file has been read).
bool load_image(QnnNet& net, const std::vector<std::uint8_t>& image, std::string* error) {
    const std::uint8_t* h = image.data();
    const std::size_t size = image.size();
    if (size < kNetHeaderV1Bytes || !has_prefix(h, size, kRawNetMagic))
        return fail_with(error, "QNN: bad magic");
    const NetHeader header = read_net_header(h, size);
    if (header.version == 3 && size < kNetHeaderV3Bytes)
        return fail_with(error, "QNN: short v3 header");
    if (!supported_shape(header)) return fail_with(error, kUnsupportedHeader);
    const bool sq2 = header.version == 3 && (header.flags & 1);
    if (header.feature_count != king_buckets_of_scheme(header.king_scheme) * 1440 + 30)
        return fail_with(error, "QNN: feature count does not match the king bucket scheme");

    // The layout check passes on every header accepted above unless the image is too short.
    NetLayout layout;
    const bool fits = check_net_header(h, size, layout);
    const std::uint64_t t = layout.end_offset;
    if (fits && size >= t + 8 && std::memcmp(h + t, kBigNetMarker, 8) == 0)
        return fail_with(error,
                         "QNN: this is a big net (JQT1 threat features); refused: this engine "
                         "supports only the small net");
    if (!fits || size != t) return fail_with(error, "QNN: unexpected file size");

    if (!install(net, h, layout, sq2, error)) return false;
    if (layout.width > std::uint32_t(kMaxLoadedWidth)) {
        net.net_info_valid = false;
        return fail_with(error,
                         "QNN: width " + std::to_string(layout.width) + " > " +
                             std::to_string(kMaxLoadedWidth) +
                             ": a big net; refused, this engine supports only the small net");
    }
    net.net_loaded = true;
    return true;
}

}  // namespace

bool load_net(const std::string& path, std::string* error) {
    QnnNet& net = qnn_net;
    UniqueFile file(open_utf8(path, "rb"));
    if (!file) return fail_with(error, "cannot open file");
    std::uint8_t magic[8];
    if (std::fread(magic, 1, 8, file.get()) != 8) return fail_with(error, "file too short");
    if (!has_prefix(magic, 8, kRawNetMagic) && !is_compressed_net(magic, 8)) {
        bool other_net = has_prefix(magic, 8, "DVXNNUE") || has_prefix(magic, 8, "JQN1") ||
                         has_prefix(magic, 8, "JQSNNUE1");
        return fail_with(error, other_net ? kNotSmallNet : kUnknownFormat);
    }

    try {
        std::vector<std::uint8_t> content;
        if (!read_whole_file(file.get(), content)) return fail_with(error, "QNN: read error");
        file.reset();

        NetFileInfo& info = net.pending_info;
        info = NetFileInfo{};
        info.file_bytes = content.size();
        std::vector<std::uint8_t> decoded;
        if (is_compressed_net(content.data(), content.size())) {
            std::memcpy(info.storage, content.data(), 8);
            info.storage[8] = '\0';
            auto start = std::chrono::steady_clock::now();
            if (!decode_compressed_net(content.data(), content.size(), decoded, error))
                return false;
            std::chrono::duration<double, std::milli> elapsed =
                std::chrono::steady_clock::now() - start;
            info.decode_ms = elapsed.count();
            content.clear();
            content.shrink_to_fit();
        }
        const std::vector<std::uint8_t>& image = decoded.empty() ? content : decoded;
        info.image_bytes = image.size();
        std::string digest = md5_hex(image.data(), image.size());
        std::memcpy(info.md5, digest.c_str(), sizeof info.md5);
        return load_image(net, image, error);
    } catch (const std::bad_alloc&) {
        return fail_with(error, "QNN: out of memory");
    }
}

}  // namespace JQ_TIER_NS
}  // namespace jq
