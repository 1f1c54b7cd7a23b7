// The desktop program's side of the application handle: what commands ask of the shell, carried
// out on the GTK main thread.
#include "app/desktop/clipboard_service.h"
#include "app/desktop/default_handler.h"
#include "app/desktop/desktop_app.h"
#include "app/desktop/dialog_service.h"
#include "app/desktop/main_thread.h"
#include "app/shell/exe_dir.h"

namespace tv {

namespace {

const AppError kLoopEnded = AppError::io("the application is closing");

}  // namespace

Result<std::filesystem::path> DesktopApp::resource_dir() const {
    return exe_dir();
}

Result<void> DesktopApp::write_clipboard_text(std::string_view text) {
    return await_on_main_thread<Result<void>>(
        [text = std::string(text)](auto answer) { answer(tv::write_clipboard_text(text)); },
        loop_ended_, kLoopEnded);
}

Result<void> DesktopApp::open_with_default_handler(std::string_view target) {
    return await_on_main_thread<Result<void>>(
        [target = std::string(target)](auto answer) { answer(tv::open_with_default_handler(target)); },
        loop_ended_, kLoopEnded);
}

void DesktopApp::exit(int code) {
    run_on_main_thread([this, code] { quit(code); });
}

FileDialogAnswer DesktopApp::run_file_dialog(const FileDialogRequest& request) {
    // No owner window and no starting folder: the dialog's own defaults apply.
    return await_on_main_thread<FileDialogAnswer>(
        [request](auto answer) { show_file_dialog(nullptr, request, std::nullopt, answer); },
        loop_ended_, {});
}

}  // namespace tv
