// An application handle for tests: a state, a resource folder (or the shell's refusal of it),
// and a record of the events sent.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/app_handle.h"

namespace tv {

class FakeAppHandle : public AppHandle {
  public:
    std::shared_ptr<AppState> app_state;
    std::filesystem::path resources = ".";
    // When set, resource_dir fails with this text.
    std::optional<std::string> resource_failure;

    std::shared_ptr<AppState> state() const override { return app_state; }
    Result<void> emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(mutex_);
        events_.emplace_back(std::string(event), payload);
        return {};
    }
    Result<void> set_window_size(std::string_view, double, double) override { return {}; }
    Result<std::filesystem::path> resource_dir() const override {
        if (resource_failure) return AppError::io(*resource_failure);
        return resources;
    }

    std::vector<std::pair<std::string, Json>> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Json>> events_;
};

}  // namespace tv
