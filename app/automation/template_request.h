// The templates of a matching request as the interface sends them: inline Base64 images with
// optional expected regions, or image file paths.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/automation/template_match.h"
#include "app/shell/json_store.h"

namespace tv {

// `templateImages` when it is an array, else `templatePaths` when it is one; BadRequest with the
// element's index for the first element that cannot be read.
Result<std::vector<TemplateSource>> parse_template_args(const Json& options);

// `region` of element `index` (null when the element has none): none when absent or when a size
// is not positive; BadRequest "templateImages[{}].region 缺少 {}" for the first of x, y, w, h,
// baseWidth, baseHeight that is not a number.
Result<std::optional<MatchRegion>> parse_match_region(const Json* region, std::size_t index);

// `schemeId` when it is a string.
std::optional<std::string> template_scheme_id(const Json& options);

}  // namespace tv
