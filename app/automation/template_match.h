// Finding a request's templates in one captured frame: templates loaded through the file cache,
// each searched on a worker of its own, positions found in the whole frame remembered per
// template for the next request.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/automation/image_decode.h"
#include "app/automation/search_context.h"
#include "app/capture/frame.h"
#include "app/shell/app_error.h"

namespace tv {

using SharedImage = std::shared_ptr<const DecodedImage>;

struct ImageTemplate {
    std::string name;
    SharedImage image;
    std::optional<MatchRegion> region;
};
struct PathTemplate {
    std::string path;
};
using TemplateSource = std::variant<ImageTemplate, PathTemplate>;

// The name of an image template, the path of a file template.
const std::string& template_identifier(const TemplateSource& source);

// The centre of a template found, in frame coordinates.
struct TemplateHit {
    std::uint64_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const TemplateHit&) const = default;
};

// A non-empty scheme id as it is; else the identifiers sorted byte-wise and joined with "|".
std::string template_set_key(const std::vector<TemplateSource>& templates,
                             const std::optional<std::string>& scheme_id);

// The image template's own image; a file's through the cache of decoded files, which a changed
// size or modification time refreshes. Automation "读取模板失败: {}" (no metadata) or
// "加载模板失败: {}" (not opened or not decoded).
Result<SharedImage> load_template_cached(const TemplateSource& source);

// The first error any worker of a request records.
class ErrorSlot {
  public:
    void record(AppError error);
    std::optional<AppError> take();

  private:
    std::mutex mutex_;
    std::optional<AppError> error_;
};

// What every worker of one request shares, read-only.
struct MatchJob {
    std::uint32_t width = 0;  // the frame's size
    std::uint32_t height = 0;
    const SearchContext* full = nullptr;  // the whole frame, when some template needs it
    std::string set_key;
};

// One template's search: its cached position, then its expected region, then the multi-scale
// search. A template not found leaves `hit` empty.
void template_match_worker(const MatchJob& job, const TemplateSource& source, std::uint64_t index,
                           const SearchContext* region_context, std::optional<TemplateHit>& hit,
                           ErrorSlot& errors);

// Hits ordered by template index, at most one each; the first error recorded fails the whole
// call. Workers run on at most as many threads as the processor has.
Result<std::vector<TemplateHit>> match_templates_parallel(
    const Frame& frame, const std::vector<TemplateSource>& templates, const std::string& set_key);
// The same with the frame already turned grey.
Result<std::vector<TemplateHit>> match_templates_parallel(
    const Frame& frame, const GreyImage& grey, const std::vector<TemplateSource>& templates,
    const std::string& set_key);

// Empties the file cache and the position cache.
void clear_template_caches();

// How many searches match_templates_parallel has started in this process (tests).
std::uint64_t template_searches_started();

}  // namespace tv
