#include "app/updates/package_handover.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "app/updates/bundle_testing.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using testdata::read_file;
using testdata::ScratchFolder;
using testdata::write_file;
namespace fs = std::filesystem;

const std::string kFirstMember =
    "!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n";

TEST(PackageHandover, OnlyADebianPackagePasses) {
    ScratchFolder scratch;
    struct Case {
        std::string name;
        std::optional<std::string> content;
        bool package;
    } cases[] = {
        {"package", kFirstMember + "2.0\ncontrol.tar.xz", true},
        {"member name with slash",
         "!<arch>\ndebian-binary/  1700000000  0     0     100644  4  "
         "       `\n2.0\n",
         true},
        {"another first member",
         "!<arch>\ncontrol.tar.xz  1700000000  0     0     100644  4  "
         "       `\n2.0\n",
         false},
        {"another format version", kFirstMember + "3.0\n", false},
        {"signature only", "!<arch>\n", false},
        {"an executable",
         "\x7f"
         "ELF\x02\x01\x01",
         false},
        {"empty", "", false},
        {"missing", std::nullopt, false},
    };
    for (const auto& c : cases) {
        fs::path file = scratch.path() / c.name;
        if (c.content) write_file(file, *c.content);
        EXPECT_EQ(is_debian_package(file), c.package) << c.name;
    }
}

// The desktop's default application for Debian packages is a recorder of its arguments, set up
// in private XDG folders before GIO first reads them.
TEST(PackageHandover, GioStartsTheDefaultApplicationWithTheFile) {
    ScratchFolder xdg;
    fs::path data = xdg.path() / "data";
    fs::path record = xdg.path() / "recorded.jsonl";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (xdg.path() / "config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (xdg.path() / "system").c_str(), 1);
    write_file(data / "applications" / "tv-test-recorder.desktop",
               std::string("[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
                           "Exec=" TV_PYTHON " " TV_HANDLER_RECORDER " ") +
                   record.string() + " %f\nMimeType=application/vnd.debian.binary-package;\n");
    write_file(xdg.path() / "config" / "mimeapps.list",
               "[Default Applications]\n"
               "application/vnd.debian.binary-package=tv-test-recorder.desktop\n");
    fs::path package = xdg.path() / "tolvane-chess-update-1.2.0.deb";
    write_file(package, kFirstMember + "2.0\n");

    auto apps = gio_default_apps();
    auto handed = hand_over_package(package, *apps);
    ASSERT_TRUE(handed) << handed.error().message;
    for (int i = 0; i < 200 && read_file(record).empty(); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(nlohmann::json::parse(read_file(record)), nlohmann::json::array({package.string()}));

    EXPECT_EQ(apps->find("application/x-tv-nothing-handles-this"), std::nullopt);
    write_file(package, "not a package");
    EXPECT_EQ(hand_over_package(package, *apps).error(), AppError::io("not a Debian package"));
}

}  // namespace
}  // namespace tv
