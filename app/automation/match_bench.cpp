// match_bench: template matching of 10 templates of 64 × 48 in a 1920 × 1080 frame: the first,
// cold search; templates that have not moved (the position cache used, the result cache
// missed); templates with regions; a result-cache hit; and small templates (the full-resolution
// pass). Each figure is the median of its runs.
#include <cstdio>
#include <vector>

#include "app/automation/template_commands.h"
#include "app/automation/template_testing.h"
#include "app/testing/median_time.h"

namespace {

using namespace tv;

struct Scene {
    Frame frame;
    Frame changed;  // the same templates, another patch in a corner: another frame hash
    std::vector<TemplateSource> templates;
    std::vector<TemplateSource> with_regions;
};

Scene scene(std::uint32_t width, std::uint32_t height) {
    Scene s;
    s.frame = testdata::textured_frame(1920, 1080);
    for (int i = 0; i < 10; ++i) {
        GreyImage grey = testdata::texture(width, height, i + 1);
        int x = 100 + 170 * i, y = 150 + 70 * i;
        testdata::paste(s.frame, grey, x, y);
        auto image = std::make_shared<const DecodedImage>(testdata::decoded_grey(grey));
        std::string name(1, char('a' + i));
        s.templates.push_back(ImageTemplate{name, image, std::nullopt});
        MatchRegion region{double(x), double(y), double(width), double(height), 1920, 1080};
        s.with_regions.push_back(ImageTemplate{name, image, region});
    }
    s.changed = s.frame;
    testdata::paste(s.changed, testdata::texture(40, 40, 99), 1870, 1030);
    return s;
}

bool found_all(const Result<Json>& result) {
    return result && (*result)["matches"].size() == 10;
}

void report(const char* what, double ms, double target) {
    if (target > 0) {
        std::printf("%-44s %8.2f ms (target <= %.0f ms)%s\n", what, ms, target,
                    ms >= 0 && ms <= target ? "" : "  MISSED");
    } else {
        std::printf("%-44s %8.2f ms\n", what, ms);
    }
}

}  // namespace

int main() {
    const int runs = 9;
    Scene s = scene(64, 48);
    auto match = [&](const Frame& frame, const std::vector<TemplateSource>& templates) {
        return found_all(match_templates_in_frame(frame, templates, std::nullopt, 0));
    };
    report("cold search, 10 templates 64 x 48",
           testdata::median_ms(runs,
                               [&] {
                                   clear_all_template_caches();
                                   return match(s.frame, s.templates);
                               }),
           300);

    bool flip = false;
    match(s.changed, s.templates);
    report("unmoved templates (position cache)",
           testdata::median_ms(runs,
                               [&] {
                                   flip = !flip;
                                   return match(flip ? s.frame : s.changed, s.templates);
                               }),
           50);
    report("templates with regions",
           testdata::median_ms(runs,
                               [&] {
                                   flip = !flip;
                                   return match(flip ? s.frame : s.changed, s.with_regions);
                               }),
           50);
    match(s.frame, s.templates);
    report("result-cache hit",
           testdata::median_ms(runs, [&] { return match(s.frame, s.templates); }), 10);

    Scene small = scene(32, 24);
    report("cold search, 10 small templates 32 x 24",
           testdata::median_ms(3,
                               [&] {
                                   clear_all_template_caches();
                                   return match(small.frame, small.templates);
                               }),
           0);
    return 0;
}
