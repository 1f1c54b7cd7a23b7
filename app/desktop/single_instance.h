// One running instance per user: the first launch listens on a Unix socket that only its user may
// use; a later launch of the same user hands it its arguments and working folder and ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/app_error.h"

namespace tv {

struct LaunchRequest {
    std::vector<std::string> args;  // the program path first
    std::string cwd;

    bool operator==(const LaunchRequest&) const = default;
};

std::string encode_launch(const LaunchRequest& launch);
std::optional<LaunchRequest> decode_launch(std::string_view text);

// "$XDG_RUNTIME_DIR/<id>.sock", or "/tmp/<id>-<uid>.sock" without a runtime folder.
std::filesystem::path single_instance_socket_path(std::string_view app_id);

// The outcome of claiming the socket: this process listens (`listen_fd`), or a running instance
// has received `launch` and this one should end.
struct InstanceClaim {
    int listen_fd = -1;
    bool forwarded = false;
};

Result<InstanceClaim> claim_single_instance(const std::filesystem::path& socket,
                                            const LaunchRequest& launch);

// Accepts one connection on the listening socket and reads the launch it carries (acknowledged
// to the sender). Nothing when the connection brought no well-formed launch or came from a
// process of another user.
std::optional<LaunchRequest> accept_launch(int listen_fd);

}  // namespace tv
