// The operating-system information service of the pages.
#pragma once

#include <string_view>

#include "app/desktop/service_args.h"

namespace tv {

// The BCP 47 form of a POSIX locale name ("zh_CN.UTF-8" gives "zh-CN"); nothing for "C"/"POSIX".
std::optional<std::string> bcp47_locale(std::string_view posix);

// `command` is the part after "plugin:os|".
ServiceResult call_os_service(std::string_view command);

}  // namespace tv
