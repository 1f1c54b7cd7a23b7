#include "app/config/content_type.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(SniffContentType, Signatures) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view data, type;
    } cases[] = {
        {"\x89PNG\r\n\x1A\n...."sv, "image/png"},
        {"RIFF\x10\0\0\0WEBPVP8 "sv, "image/webp"},
        {"RIFF\x10\0\0\0WAVEfmt "sv, "audio/x-wav"},
        {"XXXX\x10\0\0\0WEBPVP8 "sv, ""},  // WEBP outside a RIFF container
        {"ID3\x04\0\0"sv, "audio/mpeg"},
        {"\xFF\xFB\x90\x00"sv, "audio/mpeg"},
        {"\0\0\0\x18"
         "ftypisom"sv,
         "video/mp4"},
        {"wOF2\0\1"sv, "font/woff2"},
        {"PK\x03\x04"sv, "application/zip"},
        {"%PDF-1.7"sv, "application/pdf"},
        {"<!doctype html><html>"sv, "text/html"},
        {"  \n<HTML lang=x>"sv, "text/html"},
        {"<!-- c -->"sv, "text/html"},
        {"<bogus>"sv, ""},
        {"<html"sv, ""},  // no terminating byte
        {"<?xml version='1.0'?>"sv, "text/xml"},
        {"#!/bin/sh\n"sv, "text/x-shellscript"},
        {"export default 1;"sv, ""},
        {"body { color: red }"sv, ""},
        {""sv, ""},
    };
    for (auto [data, type] : cases) EXPECT_EQ(sniff_content_type(bytes(data)), type) << data;
}

TEST(ContentTypeForName, Endings) {
    struct Case {
        std::string_view path, type;
    } cases[] = {
        {"/a.css", "text/css"},
        {"/a.less", "text/css"},
        {"/a.sass", "text/css"},
        {"/a.styl", "text/css"},
        {"/a.csv", "text/csv"},
        {"/a.html", "text/html"},
        {"/a.ico", "image/vnd.microsoft.icon"},
        {"/a.js", "text/javascript"},
        {"/a.mjs", "text/javascript"},
        {"/a.json", "application/json"},
        {"/a.jsonld", "application/ld+json"},
        {"/a.mp4", "video/mp4"},
        {"/a.bin", "application/octet-stream"},
        {"/a.rtf", "application/rtf"},
        {"/a.svg", "image/svg+xml"},
        {"/a.txt", "text/plain"},
        {"/a.db", "text/html"},
        {"/README", "text/html"},
        {"/a.b.js", "text/javascript"},
    };
    for (auto [path, type] : cases) EXPECT_EQ(content_type_for_name(path), type) << path;
}

TEST(EmbeddedContentType, SvgIsToldByName) {
    EXPECT_EQ(embedded_content_type(bytes("<?xml version='1.0'?><svg/>"), "/i.svg"),
              "image/svg+xml");
    EXPECT_EQ(embedded_content_type(bytes("<?xml version='1.0'?><svg/>"), "/i.xml"), "text/xml");
    EXPECT_EQ(embedded_content_type(bytes("console.log(1)"), "/x.js"), "text/javascript");
}

}  // namespace
}  // namespace tv
