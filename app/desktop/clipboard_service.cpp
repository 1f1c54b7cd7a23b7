#include "app/desktop/clipboard_service.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <vector>

namespace tv {
namespace {

using nlohmann::json;

GtkClipboard* clipboard() {
    return gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
}

// {"width", "height", "rgba"}: rows top to bottom, four bytes a pixel, no padding.
json image_json(GdkPixbuf* pixbuf) {
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const guint8* p = row + x * channels;
            rgba.insert(rgba.end(), {p[0], p[1], p[2], channels == 4 ? p[3] : guint8(255)});
        }
    }
    return {{"width", width}, {"height", height}, {"rgba", rgba}};
}

ServiceResult write_image(const json& args) {
    const json* image = arg(args, "image");
    if (!image) return AppError::bad_request("invalid argument `image`: expected an image");
    auto width = id_arg(*image, "width");
    auto height = id_arg(*image, "height");
    const json* rgba = arg(*image, "rgba");
    if (!width || !height || !rgba || !rgba->is_array() || *width == 0 || *height == 0 ||
        *width > 32768 || *height > 32768) {
        return AppError::bad_request("invalid argument `image`: expected width, height and rgba");
    }
    std::size_t length = static_cast<std::size_t>(*width) * *height * 4;
    if (rgba->size() != length) {
        return AppError::bad_request("image data length " + std::to_string(rgba->size()) +
                                     " does not match " + std::to_string(length));
    }
    auto* bytes = static_cast<guint8*>(g_malloc(length));
    for (std::size_t i = 0; i < length; ++i) {
        const json& b = (*rgba)[i];
        if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255) {
            g_free(bytes);
            return AppError::bad_request("invalid argument `image`: rgba holds bytes 0 to 255");
        }
        bytes[i] = static_cast<guint8>(b.get<std::uint64_t>());
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(*width), static_cast<int>(*height),
        static_cast<int>(*width * 4), [](guchar* p, gpointer) { g_free(p); }, nullptr);
    gtk_clipboard_set_image(clipboard(), pixbuf);
    gtk_clipboard_store(clipboard());
    g_object_unref(pixbuf);
    return json(nullptr);
}

}  // namespace

Result<void> write_clipboard_text(std::string_view text) {
    if (!gdk_display_get_default()) return AppError::io("the clipboard is not available");
    gtk_clipboard_set_text(clipboard(), text.data(), static_cast<gint>(text.size()));
    gtk_clipboard_store(clipboard());
    return {};
}

void call_clipboard_service(std::string_view command, const json& args, ServiceReply reply) {
    if (command == "write_text") {
        auto text = string_arg(args, "text");
        if (!text) return reply(text.error());
        if (auto written = write_clipboard_text(*text); !written) return reply(written.error());
        return reply(json(nullptr));
    }
    if (command == "write_image") return reply(write_image(args));
    if (command == "read_text") {
        gtk_clipboard_request_text(
            clipboard(),
            [](GtkClipboard*, const gchar* text, gpointer data) {
                std::unique_ptr<ServiceReply> reply(static_cast<ServiceReply*>(data));
                if (!text) return (*reply)(AppError::io("the clipboard holds no text"));
                (*reply)(json(text));
            },
            new ServiceReply(std::move(reply)));
        return;
    }
    if (command == "read_image") {
        gtk_clipboard_request_image(
            clipboard(),
            [](GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
                std::unique_ptr<ServiceReply> reply(static_cast<ServiceReply*>(data));
                if (!pixbuf) return (*reply)(AppError::io("the clipboard holds no image"));
                (*reply)(image_json(pixbuf));
            },
            new ServiceReply(std::move(reply)));
        return;
    }
    reply(unavailable("plugin:clipboard-manager|" + std::string(command)));
}

}  // namespace tv
