#include "app/automation/template_commands.h"

#include <map>
#include <mutex>
#include <utility>

#include "app/automation/frame_hash.h"
#include "app/automation/target_window.h"
#include "app/automation/template_request.h"
#include "app/capture/capture_chain.h"
#include "app/capture/window_geometry.h"

namespace tv {

namespace {

struct CachedResult {
    std::uint64_t frame_hash = 0;
    Json result;
};

struct ResultCache {
    std::mutex mutex;
    std::map<std::pair<platform::WindowHandle, std::string>, CachedResult> entries;
};

ResultCache& result_cache() {
    static ResultCache cache;
    return cache;
}

}  // namespace

Json match_hits_to_json(const std::vector<TemplateHit>& hits,
                        const std::vector<TemplateSource>& templates,
                        platform::WindowHandle window) {
    Json matches = Json::array();
    for (const TemplateHit& hit : hits) {
        ClientPoint point{hit.x, hit.y};
        if (auto client = client_offset_in_frame(window, hit.x, hit.y)) point = *client;
        matches.push_back({{"matchedIndex", hit.index},
                           {"matchedPath", template_identifier(templates[hit.index])},
                           {"x", point.x},
                           {"y", point.y}});
    }
    return matches;
}

Result<Json> match_templates_in_frame(const Frame& frame,
                                      const std::vector<TemplateSource>& templates,
                                      const std::optional<std::string>& scheme_id,
                                      platform::WindowHandle window) {
    GreyImage grey = grey_from_pixels(frame.pixels, frame.width, frame.height, 4);
    std::uint64_t hash = frame_hash(grey);
    auto key = std::make_pair(window, template_set_key(templates, scheme_id));
    auto& cache = result_cache();
    {
        std::lock_guard lock(cache.mutex);
        auto entry = cache.entries.find(key);
        if (entry != cache.entries.end() && entry->second.frame_hash == hash) {
            return entry->second.result;
        }
    }
    auto hits = match_templates_parallel(frame, grey, templates, key.second);
    if (!hits) return std::move(hits).error();
    Json result{{"found", !hits->empty()},
                {"matches", match_hits_to_json(*hits, templates, window)}};
    std::lock_guard lock(cache.mutex);
    cache.entries.insert_or_assign(std::move(key), CachedResult{hash, result});
    return result;
}

Result<Json> capture_and_match_templates(platform::WindowHandle window,
                                         const std::vector<TemplateSource>& templates,
                                         const std::optional<std::string>& scheme_id) {
    auto frame = capture_window_frame(window);
    if (!frame) return std::move(frame).error();
    return match_templates_in_frame(*frame, templates, scheme_id, window);
}

void clear_all_template_caches() {
    clear_template_caches();
    auto& cache = result_cache();
    std::lock_guard lock(cache.mutex);
    cache.entries.clear();
}

void register_template_commands(Router& router) {
    router.handle(
        "automation_match_image",
        [](const CommandContext& context, const Args& args) -> Result<Json> {
            const Json& options = args.get<Json>("options");
            auto window = resolve_target_window(options);
            if (!window) return std::move(window).error();
            std::optional<std::string> scheme_id = template_scheme_id(options);
            auto templates = parse_template_args(options);
            if (!templates) return std::move(templates).error();
            auto matched = context.runtime.run_blocking(
                [&] { return capture_and_match_templates(*window, *templates, scheme_id); });
            if (!matched) {
                return AppError::automation("模板匹配任务失败: " + matched.error().text());
            }
            return std::move(*matched);
        });
    router.handle("automation_clear_template_cache",
                  [](const CommandContext&, const Args&) -> Result<Json> {
                      clear_all_template_caches();
                      return Json{{"ok", true}};
                  });
}

}  // namespace tv
