#include "app/automation/template_match.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <random>

#include "app/automation/image_files_testing.h"
#include "app/automation/template_testing.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

using testdata::texture;

ImageTemplate image_template(std::string name, const GreyImage& grey,
                             std::optional<MatchRegion> region = std::nullopt) {
    return {std::move(name), std::make_shared<const DecodedImage>(testdata::decoded_grey(grey)),
            region};
}

class TemplateMatch : public ::testing::Test {
  protected:
    void SetUp() override { clear_template_caches(); }
    void TearDown() override { clear_template_caches(); }
};

TEST_F(TemplateMatch, SetKeyIsTheSchemeIdElseTheSortedIdentifiers) {
    GreyImage grey = texture(8, 8, 1);
    std::vector<TemplateSource> templates = {image_template("b", grey), PathTemplate{"é.png"},
                                             image_template("ab", grey), PathTemplate{"a"},
                                             image_template("B", grey)};
    EXPECT_EQ(template_set_key(templates, std::nullopt), "B|a|ab|b|é.png");
    EXPECT_EQ(template_set_key(templates, std::string()), "B|a|ab|b|é.png");
    EXPECT_EQ(template_set_key(templates, std::string("scheme-1")), "scheme-1");
    EXPECT_EQ(template_set_key({}, std::nullopt), "");
    EXPECT_EQ(template_set_key({image_template("", grey)}, std::nullopt), "");
}

TEST_F(TemplateMatch, OneSetKeyAndFrameSizeSharePositions) {
    GreyImage grey = texture(24, 20, 3);
    std::vector<TemplateSource> templates = {image_template("button", grey)};
    // Copy A comes first in row order: a full search finds it, a remembered position B keeps B.
    auto frame_with = [&](std::uint32_t width, bool a) {
        Frame frame = testdata::textured_frame(width, 240);
        if (a) testdata::paste(frame, grey, 20, 20);
        testdata::paste(frame, grey, 200, 150);
        return frame;
    };
    const TemplateHit at_a{0, 32, 30}, at_b{0, 212, 160};
    struct Step {
        Frame frame;
        const char* key;
        TemplateHit expected;
    };
    Step steps[] = {
        {frame_with(320, false), "k1", at_b},
        {frame_with(320, true), "k1", at_b},  // shared: B refined, A never searched for
        {frame_with(320, true), "k2", at_a},  // another key: the entry goes, the search finds A
        {frame_with(320, false), "k1", at_b},
        {frame_with(322, true), "k1", at_a},  // another size
        {frame_with(320, true), "k1", at_a},  // the entry of 322 pixels goes too
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        auto hits = match_templates_parallel(steps[i].frame, templates, steps[i].key);
        ASSERT_TRUE(hits) << i;
        EXPECT_EQ(*hits, std::vector<TemplateHit>{steps[i].expected}) << "step " << i;
    }
}

TEST_F(TemplateMatch, RegionsConfineTheSearchUnlessOutsideTheFrame) {
    GreyImage grey = texture(24, 20, 4);
    Frame frame = testdata::textured_frame(320, 240);
    testdata::paste(frame, grey, 20, 20);
    testdata::paste(frame, grey, 200, 150);
    struct Case {
        MatchRegion region;
        std::vector<TemplateHit> expected;
    };
    for (const Case& c : {
             Case{{400, 300, 48, 40, 640, 480}, {{0, 212, 160}}},  // B's place on a larger screen
             Case{{195, 148, 30, 26, 320, 240}, {{0, 212, 160}}},  // near B: the expected place
             Case{{100, 100, 24, 20, 320, 240}, {}},               // nothing there
             Case{{1000, 10, 24, 20, 320, 240}, {{0, 32, 30}}},    // outside: the whole frame
         }) {
        auto hits = match_templates_parallel(frame, {image_template("mark", grey, c.region)}, "");
        ASSERT_TRUE(hits);
        EXPECT_EQ(*hits, c.expected) << c.region.x << "," << c.region.y;
    }
}

TEST_F(TemplateMatch, HitsComeByTemplateIndexWhateverFinishesFirst) {
    Frame frame = testdata::textured_frame(320, 240);
    GreyImage large = texture(64, 48, 5), small = texture(16, 12, 6);
    GreyImage absent{20, 20, {}};
    std::mt19937 noise(1);
    for (int i = 0; i < 400; ++i) absent.pixels.push_back(std::uint8_t(noise()));
    GreyImage flat{30, 30, std::vector<std::uint8_t>(900, 60)};
    testdata::paste(frame, large, 230, 170);
    testdata::paste(frame, small, 10, 200);
    testdata::paste(frame, texture(18, 18, 8), 120, 10);
    std::vector<TemplateSource> templates = {
        image_template("large", large), image_template("absent", absent),
        image_template("flat", flat), image_template("small", small),
        image_template("third", texture(18, 18, 8))};
    for (int round = 0; round < 3; ++round) {
        clear_template_caches();
        auto hits = match_templates_parallel(frame, templates, "");
        ASSERT_TRUE(hits);
        EXPECT_EQ(*hits, (std::vector<TemplateHit>{{0, 262, 194}, {3, 18, 206}, {4, 129, 19}}));
    }
    EXPECT_EQ(*match_templates_parallel(frame, {}, ""), std::vector<TemplateHit>());
    Frame flat_frame{100, 100, std::vector<std::uint8_t>(40000, 30)};
    EXPECT_EQ(*match_templates_parallel(flat_frame, templates, ""), std::vector<TemplateHit>());
}

class TemplateFiles : public TemplateMatch {
  protected:
    std::string path(const char* name) const { return (folder_.path() / name).string(); }
    void write(const char* name, const GreyImage& image, testdata::ImageFormat format) const {
        testdata::write_file(path(name), testdata::encode_image(image, format));
    }
    TempFolder folder_;
};

TEST_F(TemplateFiles, AReplacedFileOfTheSameSizeAndTimeIsServedFromTheCache) {
    auto bmp = testdata::ImageFormat::Bmp;
    write("mark.bmp", texture(24, 20, 1), bmp);
    struct stat first;
    ASSERT_EQ(stat(path("mark.bmp").c_str(), &first), 0);
    auto load = [&] { return load_template_cached(PathTemplate{path("mark.bmp")}); };
    auto keep_time = [&] {
        timespec times[2] = {first.st_atim, first.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, path("mark.bmp").c_str(), times, 0), 0);
    };
    auto original = load();
    ASSERT_TRUE(original);

    write("mark.bmp", texture(24, 20, 2), bmp);
    keep_time();
    auto again = load();
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->pixels, (*original)->pixels);

    clear_template_caches();
    auto cleared = load();
    ASSERT_TRUE(cleared);
    EXPECT_NE((*cleared)->pixels, (*original)->pixels);

    write("mark.bmp", texture(25, 20, 1), bmp);
    keep_time();
    auto resized = load();
    ASSERT_TRUE(resized);
    EXPECT_EQ((*resized)->width, 25u);
}

TEST_F(TemplateFiles, FailuresNameTheStepThatFailed) {
    testdata::write_file(path("garbage.png"), "\x89PNG\r\n\x1a\nno image here");
    std::string huge = "\x89PNG\r\n\x1a\n";
    huge += std::string("\0\0\0\x0dIHDR\0\0\x4f\0\0\0\x4f\0\x08\x02\0\0\0CRC!", 25);
    testdata::write_file(path("huge.png"), huge);
    struct Case {
        const char* name;
        std::string prefix;
    };
    for (const Case& c :
         {Case{"missing.png", "读取模板失败: No such file or directory (os error 2)"},
          Case{"garbage.png", "加载模板失败: "}, Case{"huge.png", "加载模板失败: 图片尺寸过大"}}) {
        auto image = load_template_cached(PathTemplate{path(c.name)});
        ASSERT_FALSE(image) << c.name;
        EXPECT_EQ(image.error().kind, ErrorKind::Automation);
        EXPECT_EQ(image.error().text().rfind(c.prefix, 0), 0u) << image.error().text();
    }
}

TEST_F(TemplateFiles, TwoBadFilesGiveOneErrorAndNoHits) {
    Frame frame = testdata::textured_frame(200, 100);
    GreyImage grey = texture(20, 20, 1);
    testdata::paste(frame, grey, 50, 50);
    std::vector<TemplateSource> templates = {
        image_template("good", grey), PathTemplate{path("one.png")}, PathTemplate{path("two.bmp")}};
    auto hits = match_templates_parallel(frame, templates, "");
    ASSERT_FALSE(hits);
    std::string missing = ": No such file or directory (os error 2)";
    EXPECT_EQ(hits.error().text(), "读取模板失败" + missing);
}

}  // namespace
}  // namespace tv
