#include "app/automation/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace tv {

namespace {

constexpr int kMaxScans = 500;

// The decoder reports its errors here instead of ending the program; its warnings are dropped.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    std::string text;
};

// Nothing with a destructor may be left behind by the jump.
[[noreturn]] void escape_with(j_common_ptr cinfo, const char* text) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    manager->text = text;
    std::longjmp(manager->escape, 1);
}

void on_error(j_common_ptr cinfo) {
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    escape_with(cinfo, buffer);
}

// A progressive file of endless scans would keep the decoder busy without end.
void on_progress(j_common_ptr cinfo) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxScans) escape_with(cinfo, "too many scans");
}

}  // namespace

Result<DecodedImage> decode_jpeg(std::span<const std::uint8_t> data) {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    progress.progress_monitor = on_progress;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_error;
    errors.base.output_message = [](j_common_ptr) {};
    // Nothing with a destructor is made between the setjmp and the last call that may jump back
    // to it: the rows are decoded into the decoder's own memory and copied out at the end.
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&cinfo);
        return AppError::automation(errors.text);
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    std::uint64_t width = cinfo.image_width, height = cinfo.image_height;
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        jpeg_destroy_decompress(&cinfo);
        return AppError::automation(kImageTooLarge);
    }
    bool grey = cinfo.num_components == 1;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    std::uint32_t channels = std::uint32_t(cinfo.output_components);
    std::size_t row_bytes = std::size_t(cinfo.output_width) * channels;
    std::uint8_t* pixels = static_cast<std::uint8_t*>((*cinfo.mem->alloc_large)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, row_bytes * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + std::size_t(cinfo.output_scanline) * row_bytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    DecodedImage image{cinfo.output_width, cinfo.output_height, channels,
                       std::vector<std::uint8_t>(pixels, pixels + row_bytes * cinfo.output_height)};
    jpeg_destroy_decompress(&cinfo);  // what follows the last row is not read
    return image;
}

}  // namespace tv
