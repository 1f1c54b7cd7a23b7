// A file dialog of the system as the commands ask for one; the desktop shell shows it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tv {

enum class FileDialogKind { OpenFile, OpenFiles, PickFolder, SaveFile };

// A name shown in the dialog and extensions without the dot; "*" stands for every file.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;

    bool operator==(const FileFilter&) const = default;
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::OpenFile;
    std::optional<std::string> title;         // none: the dialog's own title
    std::optional<std::string> initial_name;  // the file name a save dialog starts with
    std::vector<FileFilter> filters;

    bool operator==(const FileDialogRequest&) const = default;
};

// The chosen paths in the dialog's order; empty when the user cancelled.
using FileDialogAnswer = std::vector<std::string>;

}  // namespace tv
