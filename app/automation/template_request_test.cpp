#include "app/automation/template_request.h"

#include <gtest/gtest.h>

#include "app/automation/image_files_testing.h"
#include "app/automation/template_testing.h"
#include "app/shell/base64.h"

namespace tv {
namespace {

std::string png_base64() {
    return base64_encode(
        testdata::encode_image(testdata::texture(6, 4, 1), testdata::ImageFormat::Png));
}

Json image(std::string name, Json region = nullptr) {
    Json item{{"name", std::move(name)}, {"base64", png_base64()}};
    if (!region.is_null()) item["region"] = std::move(region);
    return item;
}

Json region(double w = 20) {
    return {{"x", 10}, {"y", 20.5}, {"w", w}, {"h", 10}, {"baseWidth", 1920}, {"baseHeight", 1080}};
}

TEST(TemplateRequest, ReadsImagesElsePaths) {
    struct Case {
        Json options;
        std::vector<std::string> identifiers;
    };
    for (const Case& c : {
             Case{{{"templateImages", {image("a"), image("")}}, {"templatePaths", {"x.png"}}},
                  {"a", ""}},
             Case{{{"templateImages", "a.png"}, {"templatePaths", {"x.png", "y.bmp"}}},
                  {"x.png", "y.bmp"}},
             Case{{{"templateImages", Json::array()}, {"templatePaths", {"x.png"}}}, {}},
             Case{{{"templatePaths", Json::array()}}, {}},
         }) {
        auto templates = parse_template_args(c.options);
        ASSERT_TRUE(templates) << templates.error().text();
        std::vector<std::string> identifiers;
        for (const auto& t : *templates) identifiers.push_back(template_identifier(t));
        EXPECT_EQ(identifiers, c.identifiers) << c.options.dump().substr(0, 80);
    }
    auto decoded = parse_template_args({{"templateImages", {image("a")}}});
    const auto& first = std::get<ImageTemplate>((*decoded)[0]);
    EXPECT_EQ(first.image->width, 6u);
    EXPECT_EQ(first.image->height, 4u);
    EXPECT_FALSE(first.region);
}

TEST(TemplateRequest, NamesTheElementThatCannotBeRead) {
    std::string huge = "\x89PNG\r\n\x1a\n";
    huge += std::string("\0\0\0\x0dIHDR\0\0\x4f\0\0\0\x4f\0\x08\x02\0\0\0CRC!", 25);
    std::string text = png_base64();
    struct Case {
        Json options;
        std::string message;  // a prefix where the decoder's reason follows
    };
    for (const Case& c : {
             Case{Json::object(), "缺少 templateImages 或 templatePaths 参数"},
             Case{{{"templatePaths", "x.png"}}, "缺少 templateImages 或 templatePaths 参数"},
             Case{Json::array(), "缺少 templateImages 或 templatePaths 参数"},
             Case{{{"templatePaths", {"x.png", 3}}}, "templatePaths[1] 不是字符串"},
             Case{{{"templateImages", {image("a"), {{"base64", text}}}}},
                  "templateImages[1] 缺少 name"},
             Case{{{"templateImages", {{{"name", 1}, {"base64", text}}}}},
                  "templateImages[0] 缺少 name"},
             Case{{{"templateImages", {"a"}}}, "templateImages[0] 缺少 name"},
             Case{{{"templateImages", {{{"name", "a"}}}}}, "templateImages[0] 缺少 base64"},
             Case{{{"templateImages",
                    {{{"name", "a"}, {"base64", text.substr(0, 8) + "\n" + text.substr(8)}}}}},
                  "templateImages[0] base64 无效: Invalid symbol 10, offset 8."},
             Case{{{"templateImages", {{{"name", "a"}, {"base64", "YWJjZA"}}}}},
                  "templateImages[0] base64 无效: "},
             Case{{{"templateImages", {{{"name", "a"}, {"base64", base64_encode("no image")}}}}},
                  "templateImages[0] 图片解码失败: "},
             Case{{{"templateImages", {{{"name", "a"}, {"base64", base64_encode(huge)}}}}},
                  "templateImages[0] 图片解码失败: 图片尺寸过大"},
             Case{{{"templateImages", {image("a", Json::array())}}},
                  "templateImages[0].region 缺少 x"},
             Case{{{"templateImages",
                    {image("a"), image("b"),
                     image("c", {{"x", 1}, {"y", 1}, {"w", 1}, {"h", 1}, {"baseHeight", 1}})}}},
                  "templateImages[2].region 缺少 baseWidth"},
             Case{{{"templateImages", {image("a", {{"x", "1"}, {"y", 1}})}}},
                  "templateImages[0].region 缺少 x"},
             Case{{{"templateImages", {image("a", {{"x", 1}, {"y", true}})}}},
                  "templateImages[0].region 缺少 y"},
         }) {
        auto templates = parse_template_args(c.options);
        ASSERT_FALSE(templates) << c.message;
        EXPECT_EQ(templates.error().kind, ErrorKind::BadRequest);
        EXPECT_EQ(templates.error().text().rfind(c.message, 0), 0u) << templates.error().text();
    }
    // A region given as null names x.
    Json with_null = image("a");
    with_null["region"] = nullptr;
    auto templates = parse_template_args({{"templateImages", {with_null}}});
    ASSERT_FALSE(templates);
    EXPECT_EQ(templates.error().text(), "templateImages[0].region 缺少 x");
}

TEST(TemplateRequest, ReadsRegionsAndDropsThoseWithoutASize) {
    auto read = parse_match_region(nullptr, 0);
    ASSERT_TRUE(read);
    EXPECT_FALSE(*read);
    Json full = region();
    read = parse_match_region(&full, 0);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->x, 10);
    EXPECT_EQ((*read)->y, 20.5);
    EXPECT_EQ((*read)->w, 20);
    EXPECT_EQ((*read)->base_width, 1920);
    EXPECT_EQ((*read)->base_height, 1080);
    for (const char* key : {"w", "h", "baseWidth", "baseHeight"}) {
        for (double value : {0.0, -3.0}) {
            Json sizeless = region();
            sizeless[key] = value;
            read = parse_match_region(&sizeless, 4);
            ASSERT_TRUE(read) << key;
            EXPECT_FALSE(*read) << key << " " << value;
        }
    }
}

TEST(TemplateRequest, TakesTheSchemeIdOnlyAsAString) {
    EXPECT_EQ(template_scheme_id({{"schemeId", "s"}}), "s");
    EXPECT_EQ(template_scheme_id({{"schemeId", ""}}), "");
    EXPECT_EQ(template_scheme_id({{"schemeId", 5}}), std::nullopt);
    EXPECT_EQ(template_scheme_id(Json::array()), std::nullopt);
}

}  // namespace
}  // namespace tv
