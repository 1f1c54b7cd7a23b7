// automation_match_image and automation_clear_template_cache: the game client's window captured,
// the request's templates found in it and their centres answered in client coordinates; whole
// results kept per window and template set while the window looks the same.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/automation/template_match.h"
#include "app/platform/windows.h"
#include "app/shell/json_store.h"
#include "app/shell/router.h"

namespace tv {

// The `matches` array: each hit's centre converted to the window's client coordinates (the frame
// point when that fails), with its index and identifier.
Json match_hits_to_json(const std::vector<TemplateHit>& hits,
                        const std::vector<TemplateSource>& templates,
                        platform::WindowHandle window);

// {"found", "matches"}, served from the result cache when the frame hash and the template set key
// are those of the window's last search.
Result<Json> match_templates_in_frame(const Frame& frame,
                                      const std::vector<TemplateSource>& templates,
                                      const std::optional<std::string>& scheme_id,
                                      platform::WindowHandle window);

// The window's capture, then match_templates_in_frame.
Result<Json> capture_and_match_templates(platform::WindowHandle window,
                                         const std::vector<TemplateSource>& templates,
                                         const std::optional<std::string>& scheme_id);

// Empties the file, position and result caches.
void clear_all_template_caches();

void register_template_commands(Router& router);

}  // namespace tv
