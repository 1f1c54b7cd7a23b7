#include "app/automation/template_match.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>

#include "app/automation/template_search.h"

namespace tv {

namespace {

struct FileEntry {
    SharedImage image;
    std::uint64_t mtime_ns = 0;
    std::uint64_t size = 0;
};

struct PositionEntry {
    std::string set_key;
    std::uint32_t width = 0, height = 0;
    float scale = 0;
    std::int32_t x = 0, y = 0;
};

template <class Value>
struct Cache {
    std::mutex mutex;
    std::map<std::string, Value, std::less<>> entries;
};

Cache<FileEntry>& file_cache() {
    static Cache<FileEntry> cache;
    return cache;
}

Cache<PositionEntry>& position_cache() {
    static Cache<PositionEntry> cache;
    return cache;
}

template <class Value>
void clear(Cache<Value>& cache) {
    std::lock_guard lock(cache.mutex);
    cache.entries.clear();
}

std::atomic<std::uint64_t> searches_started{0};

// The last full-frame context, kept for its buffers: a 1920 × 1080 frame's context holds 35 MB,
// which costs more to map afresh than to fill.
struct SpareContext {
    std::mutex mutex;
    std::optional<SearchContext> context;
};

SpareContext& spare_context() {
    static SpareContext spare;
    return spare;
}

SearchContext take_spare_context() {
    auto& spare = spare_context();
    std::lock_guard lock(spare.mutex);
    SearchContext context = spare.context ? std::move(*spare.context) : SearchContext();
    spare.context.reset();
    return context;
}

void keep_spare_context(SearchContext&& context) {
    auto& spare = spare_context();
    std::lock_guard lock(spare.mutex);
    spare.context = std::move(context);
}

// A frame position from a scaled region coordinate: fractions dropped, negatives and NaN 0.
std::uint64_t to_position(double value) {
    return value >= 1 ? std::uint64_t(std::min(value, 1e18)) : 0;
}

std::int32_t centre(std::int64_t corner, std::uint32_t side, float scale) {
    return std::int32_t(corner + scaled_side(side, scale) / 2);
}

// Step 4 of the worker: the cached position, refined; the entry kept only when it still holds.
std::optional<TemplateHit> try_cached_position(const MatchJob& job, const std::string& id,
                                               const GreyImage& grey, std::uint64_t index) {
    auto& cache = position_cache();
    std::optional<PositionEntry> cached;
    {
        std::lock_guard lock(cache.mutex);
        auto entry = cache.entries.find(id);
        if (entry == cache.entries.end()) return std::nullopt;
        cached = entry->second;
    }
    // The refinement runs unlocked, so that the templates of a request are refined side by side.
    std::optional<MatchCandidate> refined;
    if (cached->set_key == job.set_key && cached->width == job.width &&
        cached->height == job.height) {
        MatchCandidate start{std::uint64_t(std::max(cached->x, 0)),
                             std::uint64_t(std::max(cached->y, 0)), 0.f, cached->scale};
        refined = refine_template_match(job.full->level0, grey, start);
    }
    std::lock_guard lock(cache.mutex);
    if (!refined || refined->score < kMatchThreshold) {
        cache.entries.erase(id);
        return std::nullopt;
    }
    cached->scale = refined->scale;
    cached->x = std::int32_t(refined->x);
    cached->y = std::int32_t(refined->y);
    cache.entries.insert_or_assign(id, *cached);
    return TemplateHit{index, centre(std::int64_t(refined->x), grey.width, refined->scale),
                       centre(std::int64_t(refined->y), grey.height, refined->scale)};
}

// Step 5 of the worker: the placement the region expects, refined in the region's context.
std::optional<TemplateHit> try_expected_place(const MatchJob& job, const MatchRegion& region,
                                              const SearchContext& context, const GreyImage& grey,
                                              std::uint64_t index) {
    double sx = double(job.width) / region.base_width;
    double sy = double(job.height) / region.base_height;
    float expected = float(region.w * sx / grey.width);
    if (!(expected > 0) || !std::isfinite(expected)) return std::nullopt;
    MatchCandidate start{to_position(sx * region.x - context.left),
                         to_position(sy * region.y - context.top), 0.f, expected};
    MatchCandidate refined = refine_template_match(context.level0, grey, start);
    if (refined.score < kMatchThreshold) return std::nullopt;
    return TemplateHit{
        index,
        centre(std::int64_t(context.left) + std::int64_t(refined.x), grey.width, refined.scale),
        centre(std::int64_t(context.top) + std::int64_t(refined.y), grey.height, refined.scale)};
}

// Runs `work(i)` for every i below `count` on at most as many threads as the processor has; the
// first exception a worker throws is thrown again here once all have ended.
void run_on_threads(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::size_t threads =
        std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    auto serve = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(failure_mutex);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::jthread> pool;
    try {
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(serve);
    } catch (...) {
        next = count;  // the started threads end after their current template
        throw;
    }
    serve();
    pool.clear();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

const std::string& template_identifier(const TemplateSource& source) {
    if (const auto* image = std::get_if<ImageTemplate>(&source)) return image->name;
    return std::get<PathTemplate>(source).path;
}

std::string template_set_key(const std::vector<TemplateSource>& templates,
                             const std::optional<std::string>& scheme_id) {
    if (scheme_id && !scheme_id->empty()) return *scheme_id;
    std::vector<std::string> ids;
    for (const TemplateSource& source : templates) ids.push_back(template_identifier(source));
    std::sort(ids.begin(), ids.end());
    std::string key;
    for (std::size_t i = 0; i < ids.size(); ++i) key += (i ? "|" : "") + ids[i];
    return key;
}

Result<SharedImage> load_template_cached(const TemplateSource& source) {
    if (const auto* image = std::get_if<ImageTemplate>(&source)) return image->image;
    const std::string& path = std::get<PathTemplate>(source).path;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return AppError::automation("读取模板失败: " + os_error_text(errno));
    }
    std::int64_t ns = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    FileEntry stamp{nullptr, ns > 0 ? std::uint64_t(ns) : 0, std::uint64_t(info.st_size)};

    auto& cache = file_cache();
    std::lock_guard lock(cache.mutex);
    auto entry = cache.entries.find(path);
    if (entry != cache.entries.end() && entry->second.mtime_ns == stamp.mtime_ns &&
        entry->second.size == stamp.size) {
        return entry->second.image;
    }
    auto decoded = decode_image_file(path);
    if (!decoded) return AppError::automation("加载模板失败: " + decoded.error().text());
    stamp.image = std::make_shared<const DecodedImage>(std::move(*decoded));
    cache.entries.insert_or_assign(path, stamp);
    return stamp.image;
}

void ErrorSlot::record(AppError error) {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = std::move(error);
}

std::optional<AppError> ErrorSlot::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(error_, std::nullopt);
}

void template_match_worker(const MatchJob& job, const TemplateSource& source, std::uint64_t index,
                           const SearchContext* region_context, std::optional<TemplateHit>& hit,
                           ErrorSlot& errors) {
    auto image = load_template_cached(source);
    if (!image) {
        errors.record(std::move(image).error());
        return;
    }
    const DecodedImage& decoded = **image;
    GreyImage grey =
        grey_from_pixels(decoded.pixels, decoded.width, decoded.height, decoded.channels);
    if (grey.width == 0 || grey.height == 0) return;
    const SearchContext* context = region_context ? region_context : job.full;
    if (!context) throw std::logic_error("全屏匹配上下文缺失");
    const std::string& id = template_identifier(source);

    if (context == job.full) {
        hit = try_cached_position(job, id, grey, index);
        if (hit) return;
    }
    const auto* with_image = std::get_if<ImageTemplate>(&source);
    if (with_image && with_image->region) {
        hit = try_expected_place(job, *with_image->region, *context, grey, index);
        if (hit) return;
    }
    SearchResult found = search_template_multiscale(*context, grey);
    if (!found.found) return;
    if (context == job.full) {
        auto& cache = position_cache();
        std::lock_guard lock(cache.mutex);
        cache.entries.insert_or_assign(
            id, PositionEntry{job.set_key, job.width, job.height, found.scale,
                              std::int32_t(found.x - scaled_side(grey.width, found.scale) / 2),
                              std::int32_t(found.y - scaled_side(grey.height, found.scale) / 2)});
    }
    hit = TemplateHit{index, std::int32_t(context->left + std::int64_t(found.x)),
                      std::int32_t(context->top + std::int64_t(found.y))};
}

Result<std::vector<TemplateHit>> match_templates_parallel(
    const Frame& frame, const std::vector<TemplateSource>& templates, const std::string& set_key) {
    if (templates.empty()) return std::vector<TemplateHit>();
    return match_templates_parallel(
        frame, grey_from_pixels(frame.pixels, frame.width, frame.height, 4), templates, set_key);
}

Result<std::vector<TemplateHit>> match_templates_parallel(
    const Frame& frame, const GreyImage& grey, const std::vector<TemplateSource>& templates,
    const std::string& set_key) {
    if (templates.empty()) return std::vector<TemplateHit>();
    ++searches_started;
    std::vector<std::optional<SearchContext>> regions(templates.size());
    bool needs_full = false;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const auto* image = std::get_if<ImageTemplate>(&templates[i]);
        if (image && image->region) regions[i] = build_region_context(frame, *image->region);
        needs_full = needs_full || !regions[i];
    }
    std::optional<SearchContext> full;
    if (needs_full) {
        full = take_spare_context();
        rebuild_search_context(*full, grey);
    }

    MatchJob job{frame.width, frame.height, full ? &*full : nullptr, set_key};
    std::vector<std::optional<TemplateHit>> hits(templates.size());
    ErrorSlot errors;
    run_on_threads(templates.size(), [&](std::size_t i) {
        template_match_worker(job, templates[i], i, regions[i] ? &*regions[i] : nullptr, hits[i],
                              errors);
    });
    if (full) keep_spare_context(std::move(*full));
    if (auto error = errors.take()) return std::move(*error);
    std::vector<TemplateHit> result;
    for (const auto& hit : hits) {
        if (hit) result.push_back(*hit);
    }
    return result;
}

void clear_template_caches() {
    clear(file_cache());
    clear(position_cache());
}

std::uint64_t template_searches_started() {
    return searches_started;
}

}  // namespace tv
