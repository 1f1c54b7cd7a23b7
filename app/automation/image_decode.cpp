#include "app/automation/image_decode.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <string_view>

#include "app/automation/image_size.h"
#include "app/automation/jpeg_decode.h"
#include "app/automation/png_chunks.h"

// Static and private to this file: another decoder may be linked beside it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace tv {

namespace {

// The format the extension names and the first bytes every file of it starts with.
struct Format {
    std::string_view extension;
    std::string_view magic;
    const char* mismatch;
};
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr Format kFormats[] = {{".png", kPngSignature, "not PNG"},
                               {".jpg", "\xff\xd8", "not JPEG"},
                               {".jpeg", "\xff\xd8", "not JPEG"},
                               {".bmp", "BM", "not BMP"}};

const Format* format_of(std::string_view path) {
    std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
        return nullptr;
    }
    std::string extension(path.substr(dot));
    for (char& c : extension) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const Format& format : kFormats) {
        if (format.extension == extension) return &format;
    }
    return nullptr;
}

Result<std::vector<std::uint8_t>> read_file(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return AppError::automation(os_error_text(errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get())) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (std::ferror(file.get())) return AppError::automation(os_error_text(errno));
    return bytes;
}

}  // namespace

Result<DecodedImage> decode_image(std::span<const std::uint8_t> data) {
    if (data.size() > std::size_t(INT_MAX)) return AppError::automation(kImageTooLarge);
    if (auto size = read_image_size(data)) {
        if (size->width > kMaxImageSide || size->height > kMaxImageSide ||
            size->width * size->height > kMaxImagePixels) {
            return AppError::automation(kImageTooLarge);
        }
    }
    if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) return decode_jpeg(data);
    std::vector<std::uint8_t> png;
    if (std::string_view(reinterpret_cast<const char*>(data.data()),
                         std::min(data.size(), kPngSignature.size())) == kPngSignature) {
        auto checked = png_for_decoder(data);
        if (!checked) return std::move(checked).error();
        png = std::move(*checked);
        data = png;
    }
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data.data(), int(data.size()), &width, &height, &channels, 0),
        stbi_image_free);
    if (!pixels) return AppError::automation(stbi_failure_reason());
    DecodedImage image{std::uint32_t(width), std::uint32_t(height), std::uint32_t(channels), {}};
    image.pixels.assign(pixels.get(), pixels.get() + std::size_t(width) * height * channels);
    return image;
}

Result<DecodedImage> decode_image_file(const std::string& path) {
    const Format* format = format_of(path);
    if (!format) return AppError::automation("unknown image type");
    auto bytes = read_file(path);
    if (!bytes) return std::move(bytes).error();
    std::string_view head(reinterpret_cast<const char*>(bytes->data()),
                          std::min(bytes->size(), format->magic.size()));
    if (head != format->magic) return AppError::automation(format->mismatch);
    return decode_image(*bytes);
}

}  // namespace tv
