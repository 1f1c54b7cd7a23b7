// The file-system service of the pages: read-only access and folder creation inside the scope of
// the permission table. Line readers stay open between calls as numbered resources.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "app/desktop/path_service.h"
#include "app/desktop/service_args.h"

namespace tv {

class FsService {
  public:
    explicit FsService(PathContext context) : context_(std::move(context)) {}

    // `command` is the part after "plugin:fs|".
    ServiceResult call(std::string_view command, const nlohmann::json& args);
    // Closes a line reader; whether it was open.
    bool close(std::uint64_t resource_id);

  private:
    Result<std::filesystem::path> scoped_path(const nlohmann::json& args) const;
    ServiceResult next_line(std::uint64_t resource_id);

    PathContext context_;
    std::mutex mutex_;
    std::map<std::uint64_t, std::unique_ptr<std::ifstream>> readers_;
    std::uint64_t next_id_ = 1;
};

}  // namespace tv
