#include "app/shell/replace_file.h"

#include "common/durable_replace.h"

namespace tv {

Result<void> replace_file(const std::filesystem::path& target, std::string_view bytes,
                          const std::filesystem::path& temporary_name) {
    int code = common::durable_replace(target, bytes, temporary_name);
    if (code == common::kNotRegularFile) return AppError::io("不是普通文件: " + target.string());
    if (code != 0) return AppError::io(os_error_text(code));
    return {};
}

}  // namespace tv
