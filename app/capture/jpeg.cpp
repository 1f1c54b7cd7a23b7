#include "app/capture/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace tv {

namespace {

constexpr int kQuality = 70;

// The encoder reports its errors here instead of ending the program.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    std::string text;
};

void on_error(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    manager->text = buffer;
    std::longjmp(manager->escape, 1);
}

AppError failure(const std::string& text) {
    return AppError::screenshot("编码JPEG失败: " + text);
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> pixels,
                                              std::uint32_t width, std::uint32_t height) {
    if (pixels.size() != std::uint64_t(width) * height * 4) {
        return failure("pixel buffer of " + std::to_string(pixels.size()) +
                       " bytes for an image of " + std::to_string(width) + " × " +
                       std::to_string(height));
    }
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_error;
    unsigned char* output = nullptr;
    unsigned long size = 0;
    // Nothing with a destructor lives between the setjmp and a longjmp to it.
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&cinfo);
        std::free(output);
        return failure(errors.text);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &output, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.data() + std::size_t(cinfo.next_scanline) * width * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> file(output, output + size);
    jpeg_destroy_compress(&cinfo);
    std::free(output);
    return file;
}

}  // namespace tv
