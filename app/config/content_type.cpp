#include "app/config/content_type.h"

#include <array>
#include <cctype>

namespace tv {

namespace {

using ByteView = std::span<const std::uint8_t>;

bool starts_at(ByteView bytes, std::size_t offset, std::string_view signature) {
    if (bytes.size() < offset + signature.size()) return false;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        if (bytes[offset + i] != static_cast<std::uint8_t>(signature[i])) return false;
    }
    return true;
}

struct Signature {
    std::size_t offset;
    std::string_view bytes;
    std::string_view type;
};

using namespace std::string_view_literals;

// Fixed signatures, tested in order; the container formats (RIFF, ISO media) come after the
// tests that look inside them.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"sv},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{8, "WEBP"sv, "image/webp"sv},
    Signature{8, "WAVE"sv, "audio/x-wav"sv},
    Signature{8, "AVI "sv, "video/x-msvideo"sv},
    Signature{0, "BM"sv, "image/bmp"sv},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"sv},
    Signature{0, "II*\x00"sv, "image/tiff"sv},
    Signature{0, "MM\x00*"sv, "image/tiff"sv},
    Signature{4, "ftypavif"sv, "image/avif"sv},
    Signature{4, "ftypM4A "sv, "audio/m4a"sv},
    Signature{4, "ftyp"sv, "video/mp4"sv},
    Signature{0, "ID3"sv, "audio/mpeg"sv},
    Signature{0, "\xFF\xFB"sv, "audio/mpeg"sv},
    Signature{0, "\xFF\xF3"sv, "audio/mpeg"sv},
    Signature{0, "\xFF\xF2"sv, "audio/mpeg"sv},
    Signature{0, "OggS"sv, "audio/ogg"sv},
    Signature{0, "fLaC"sv, "audio/x-flac"sv},
    Signature{0, "MThd"sv, "audio/midi"sv},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"sv},
    Signature{0, "wOFF"sv, "font/woff"sv},
    Signature{0, "wOF2"sv, "font/woff2"sv},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0, "PK\x03\x04"sv, "application/zip"sv},
    Signature{0, "\x1F\x8B"sv, "application/gzip"sv},
    Signature{0, "BZh"sv, "application/x-bzip2"sv},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"sv},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"sv},
    Signature{0,
              "\x00"
              "asm"sv,
              "application/wasm"sv},
    Signature{0, "SQLite format 3\x00"sv, "application/vnd.sqlite3"sv},
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0, "{\\rtf"sv, "application/rtf"sv},
    Signature{0, "<?xml"sv, "text/xml"sv},
    Signature{0, "#!"sv, "text/x-shellscript"sv},
};

// The RIFF container holds WebP, WAVE and AVI; the tests at offset 8 apply only inside it.
bool signature_applies(const Signature& s, ByteView bytes) {
    if (s.offset == 8) return starts_at(bytes, 0, "RIFF") && starts_at(bytes, 8, s.bytes);
    return starts_at(bytes, s.offset, s.bytes);
}

// The leading tags by which a document is taken for HTML: after optional white space, one of
// these (letters in any case) followed by a blank or '>'.
constexpr std::array kHtmlOpenings{"<!DOCTYPE HTML"sv,
                                   "<HTML"sv,
                                   "<HEAD"sv,
                                   "<SCRIPT"sv,
                                   "<IFRAME"sv,
                                   "<H1"sv,
                                   "<DIV"sv,
                                   "<FONT"sv,
                                   "<TABLE"sv,
                                   "<A"sv,
                                   "<STYLE"sv,
                                   "<TITLE"sv,
                                   "<B"sv,
                                   "<BODY"sv,
                                   "<BR"sv,
                                   "<P"sv,
                                   "<!--"sv};

bool looks_like_html(ByteView bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' ||
                                 bytes[at] == '\r' || bytes[at] == '\f')) {
        ++at;
    }
    for (std::string_view opening : kHtmlOpenings) {
        if (bytes.size() <= at + opening.size()) continue;
        bool match = true;
        for (std::size_t i = 0; i < opening.size() && match; ++i) {
            match = std::toupper(bytes[at + i]) == static_cast<unsigned char>(opening[i]);
        }
        std::uint8_t next = bytes[at + opening.size()];
        if (match && (next == ' ' || next == '>')) return true;
    }
    return false;
}

}  // namespace

std::string_view sniff_content_type(ByteView bytes) {
    for (const Signature& signature : kSignatures) {
        if (signature_applies(signature, bytes)) return signature.type;
    }
    if (looks_like_html(bytes)) return "text/html";
    return {};
}

std::string_view content_type_for_name(std::string_view path) {
    std::string_view ending = path.substr(path.rfind('.') + 1);
    if (ending == "css" || ending == "less" || ending == "sass" || ending == "styl") {
        return "text/css";
    }
    if (ending == "csv") return "text/csv";
    if (ending == "html") return "text/html";
    if (ending == "ico") return "image/vnd.microsoft.icon";
    if (ending == "js" || ending == "mjs") return "text/javascript";
    if (ending == "json") return "application/json";
    if (ending == "jsonld") return "application/ld+json";
    if (ending == "mp4") return "video/mp4";
    if (ending == "bin") return "application/octet-stream";
    if (ending == "rtf") return "application/rtf";
    if (ending == "svg") return "image/svg+xml";
    if (ending == "txt") return "text/plain";
    return "text/html";
}

std::string_view embedded_content_type(ByteView bytes, std::string_view path) {
    if (!path.ends_with(".svg")) {
        if (std::string_view sniffed = sniff_content_type(bytes); !sniffed.empty()) return sniffed;
    }
    return content_type_for_name(path);
}

}  // namespace tv
