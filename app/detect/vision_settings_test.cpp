#include "app/detect/vision_settings.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <fstream>

namespace tv {
namespace {

namespace fs = std::filesystem;

const std::string kKey(64, 'a');

TEST(VisionSettings, ReadFromTheUsersFile) {
    std::string scratch_name = (fs::temp_directory_path() / "tv-vision-XXXXXX").string();
    fs::path scratch = ::mkdtemp(scratch_name.data());
    fs::path file = scratch / "vision.json";
    struct Case {
        std::optional<std::string> text;
        bool base;
        bool key;
        std::string warning;
    } cases[] = {
        {std::nullopt, false, false, ""},
        {R"({"baseUrl": "https://v.example/vision", "key": ")" + kKey + R"(", "caFile": "/ca"})",
         true, true, ""},
        {R"({"baseUrl": "https://v.example/vision", "key": ")" + std::string(64, 'F') + "\"}", true,
         true, ""},
        {R"({"baseUrl": "http://v.example/vision", "key": ")" + kKey + "\"}", false, true,
         "vision.json: missing or malformed baseUrl"},
        {R"({"baseUrl": "https://v.example/vision/", "key": ")" + kKey + "\"}", false, true,
         "vision.json: missing or malformed baseUrl"},
        {R"({"baseUrl": "https://v.example/vision", "key": "abc"})", true, false,
         "vision.json: missing or malformed key"},
        {R"({"key": ")" + std::string(63, 'a') + "g\"}", false, false,
         "vision.json: missing or malformed baseUrl, key"},
        {"[1]", false, false, "vision.json: not an object"},
        {"{", false, false, "vision.json: EOF while parsing an object at line 1 column 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("no file"));
        fs::remove(file);
        if (c.text) std::ofstream(file) << *c.text;
        std::string warning;
        VisionSettings settings = read_vision_settings(file, warning);
        EXPECT_EQ(settings.base_url.has_value(), c.base);
        EXPECT_EQ(settings.vision_key.has_value(), c.key);
        EXPECT_EQ(warning, c.warning);
        EXPECT_EQ(warning.find(kKey), std::string::npos);
    }
    std::string warning;
    std::ofstream(file) << R"({"baseUrl": "https://v.example/vision", "key": ")" + kKey +
                               R"(", "caFile": "/etc/ca.pem"})";
    VisionSettings settings = read_vision_settings(file, warning);
    EXPECT_EQ(settings.http.ca_file, "/etc/ca.pem");
    EXPECT_EQ((*settings.vision_key)[0], 0xaa);
    fs::remove_all(scratch);
}

}  // namespace
}  // namespace tv
