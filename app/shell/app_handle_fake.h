// An application handle for unit tests: it records what commands ask of the desktop shell and
// answers as the test sets it up.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/app_handle.h"

namespace tv {

class FakeAppHandle : public AppHandle {
  public:
    std::shared_ptr<AppState> state() const override { return app_state; }
    Result<void> emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(mutex);
        events.emplace_back(std::string(event), payload);
        return {};
    }
    Result<void> set_window_size(std::string_view, double, double) override { return {}; }

    Result<std::filesystem::path> resource_dir() const override {
        if (resource_failure) return AppError::io(*resource_failure);
        return resources;
    }
    Result<void> write_clipboard_text(std::string_view text) override {
        std::lock_guard lock(mutex);
        if (clipboard_error) return AppError::io(*clipboard_error);
        clipboard = text;
        return {};
    }
    Result<void> open_with_default_handler(std::string_view target) override {
        std::lock_guard lock(mutex);
        if (opener_error) return AppError::io(*opener_error);
        opened.emplace_back(target);
        return {};
    }
    void exit(int code) override { exit_code = code; }
    FileDialogAnswer run_file_dialog(const FileDialogRequest& request) override {
        {
            std::lock_guard lock(mutex);
            dialogs.push_back(request);
        }
        if (dialog_answer) return dialog_answer(request);
        return {};
    }

    std::shared_ptr<AppState> app_state;
    std::filesystem::path resources = "/opt/resources";
    std::optional<std::string> resource_failure;
    std::optional<std::string> clipboard_error;
    std::optional<std::string> opener_error;
    // How a dialog is answered; by default it is cancelled.
    std::function<FileDialogAnswer(const FileDialogRequest&)> dialog_answer;

    std::mutex mutex;
    std::vector<std::pair<std::string, Json>> events;
    std::string clipboard;
    std::vector<std::string> opened;
    std::vector<FileDialogRequest> dialogs;
    std::atomic<int> exit_code = -1;
};

}  // namespace tv
