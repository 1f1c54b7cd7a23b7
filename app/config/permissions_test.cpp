#include "app/config/permissions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>

namespace tv {
namespace {

const ServiceCaller kMain{"main", true};

TEST(Permissions, AdmitsExactlyTheGrantedKeysPerService) {
    auto keys = allowed_service_commands();
    EXPECT_EQ(keys.size(), 122u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    std::map<std::string, int> per_service;
    for (auto key : keys) {
        ASSERT_TRUE(is_service_key(key)) << key;
        per_service[std::string(key.substr(7, key.find('|') - 7))]++;
    }
    const std::map<std::string, int> expected{
        {"app", 8},     {"clipboard-manager", 4},
        {"dialog", 2},  {"event", 4},
        {"fs", 7},      {"image", 5},
        {"log", 1},     {"menu", 22},
        {"os", 7},      {"path", 8},
        {"process", 2}, {"resources", 1},
        {"shell", 1},   {"tray", 12},
        {"webview", 4}, {"window", 34},
    };
    EXPECT_EQ(per_service, expected);
}

TEST(Permissions, RefusesWhatTheGrantsLeaveOut) {
    struct Case {
        const char* key;
        bool admitted;
    };
    const Case cases[] = {
        {"plugin:dialog|open", true},
        {"plugin:dialog|save", true},
        {"plugin:dialog|message", false},
        {"plugin:dialog|ask", false},
        {"plugin:fs|read_text_file_lines_next", true},
        {"plugin:fs|read_file", true},
        {"plugin:fs|mkdir", true},
        {"plugin:fs|write_file", false},
        {"plugin:fs|remove", false},
        {"plugin:fs|rename", false},
        {"plugin:fs|copy_file", false},
        {"plugin:fs|stat", false},
        {"plugin:fs|watch", false},
        {"plugin:os|platform", true},
        {"plugin:os|hostname", false},
        {"plugin:shell|open", true},
        {"plugin:shell|execute", false},
        {"plugin:shell|spawn", false},
        {"plugin:shell|kill", false},
        {"plugin:shell|stdin_write", false},
        {"plugin:opener|open_url", false},
        {"plugin:opener|open_path", false},
        {"plugin:deep-link|get_current", false},
        {"plugin:global-shortcut|register", false},
        {"plugin:window|close", true},
        {"plugin:window|minimize", true},
        {"plugin:window|toggle_maximize", true},
        {"plugin:window|set_always_on_top", true},
        {"plugin:window|set_min_size", true},
        {"plugin:window|set_max_size", true},
        {"plugin:window|set_size", false},
        {"plugin:window|set_position", false},
        {"plugin:window|maximize", false},
        {"plugin:window|unmaximize", false},
        {"plugin:window|show", false},
        {"plugin:window|hide", false},
        {"plugin:window|set_focus", false},
        {"plugin:window|start_dragging", false},
        {"plugin:process|exit", true},
        {"plugin:log|log", true},
        {"plugin:Window|close", false},
        {"plugin:window|close ", false},
        {"plugin:window", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!check_service_call(c.key, kMain).has_value(), c.admitted) << c.key;
    }
}

TEST(Permissions, OnlyTheMainWindowWithALocalPageIsAdmitted) {
    EXPECT_FALSE(check_service_call("plugin:os|platform", kMain));
    auto other_window = check_service_call("plugin:os|platform", {"settings", true});
    ASSERT_TRUE(other_window);
    EXPECT_EQ(*other_window, "plugin:os|platform not allowed on window \"settings\"");
    EXPECT_TRUE(check_service_call("plugin:os|platform", {"main-jieqi", true}));
    EXPECT_TRUE(check_service_call("plugin:os|platform", {"", true}));
    auto remote = check_service_call("plugin:os|platform", {"main", false});
    ASSERT_TRUE(remote);
    EXPECT_EQ(*remote, "plugin:os|platform not allowed on a remote page");
    EXPECT_EQ(*check_service_call("plugin:os|hostname", kMain), "plugin:os|hostname not allowed");
}

TEST(Permissions, ApplicationCommandsAreNotServiceKeys) {
    EXPECT_FALSE(is_service_key("engine_start"));
    EXPECT_FALSE(is_service_key("web_ready"));
    EXPECT_FALSE(is_service_key("plugin"));
    EXPECT_TRUE(is_service_key("plugin:anything"));
}

const AppBaseDirs kDirs{
    "/home/u/.config/com.tolvane.jieqi.desktop", "/home/u/.local/share/com.tolvane.jieqi.desktop",
    "/home/u/.local/share/com.tolvane.jieqi.desktop", "/home/u/.cache/com.tolvane.jieqi.desktop",
    "/home/u/.local/state/com.tolvane.jieqi.desktop/logs"};

TEST(Permissions, ScopeVariablesExpandToTheirFolders) {
    EXPECT_EQ(expand_scope_pattern("$APPDATA", kDirs), kDirs.data);
    EXPECT_EQ(expand_scope_pattern("$APPLOCALDATA/EBWebView", kDirs),
              kDirs.local_data / "EBWebView");
    EXPECT_EQ(expand_scope_pattern("$APPCACHE/", kDirs), kDirs.cache);
    EXPECT_EQ(expand_scope_pattern("$APPLOG", kDirs), kDirs.log);
    EXPECT_EQ(expand_scope_pattern("$APPCONFIG/a/b", kDirs), kDirs.config / "a/b");
    EXPECT_FALSE(expand_scope_pattern("$APPDATAX", kDirs));
    EXPECT_FALSE(expand_scope_pattern("$HOME", kDirs));
    EXPECT_FALSE(expand_scope_pattern("/etc", kDirs));
}

struct ScopeCase {
    std::string path;
    bool in_scope;
};

void expect_scope(const AppBaseDirs& dirs, std::initializer_list<ScopeCase> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(fs_path_in_scope(c.path, dirs), c.in_scope) << c.path;
    }
}

TEST(Permissions, FileSystemScopeCoversTheFiveFoldersAndDeniesWebViewData) {
    const std::string data = kDirs.data.string();
    expect_scope(kDirs, {
                            {data, true},
                            {data + "/", true},
                            {data + "/storage", true},
                            {data + "/storage/setting.json", true},
                            {data + "/web/1.2.0/index.html", true},
                            {data + "/EBWebView", true},
                            {data + "/EBWebView/", true},
                            {data + "/EBWebView/Default/Cookies", false},
                            {data + "/EBWebView/../storage/setting.json", true},
                            {data + "/./EBWebView/x", false},
                            {data + "//EBWebView//x", false},
                            {data + "/../other/file", false},
                            {data + "/storage/../../com.tolvane.jieqi.desktop.bak/x", false},
                            {data + "-evil/file", false},
                            {kDirs.config.string() + "/settings.json", true},
                            {kDirs.cache.string() + "/x/y/z", true},
                            {kDirs.log.string(), true},
                            {kDirs.log.string() + "/app.log", true},
                            {"/home/u/.local/share", false},
                            {"/home/u/.local/state/com.tolvane.jieqi.desktop", false},
                            {"/etc/passwd", false},
                            {"/", false},
                            {"storage/setting.json", false},
                            {"", false},
                        });
}

TEST(Permissions, WebViewDataIsDeniedOnlyBelowTheLocalDataFolder) {
    const AppBaseDirs dirs{"/c/app", "/d/app", "/l/app", "/k/app", "/g/app"};
    expect_scope(dirs, {
                           {"/l/app/storage/setting.json", true},
                           {"/l/app/EBWebView", true},
                           {"/l/app/EBWebView/Default/Cookies", false},
                           {"/d/app/EBWebView/Default/Cookies", true},
                           {"/c/app/EBWebView/x", true},
                           {"/l/app/ebwebview/x", true},
                           {"/k/app/x", true},
                           {"/g/app/app.log", true},
                           {"/l", false},
                           {"/l/app2/x", false},
                       });
}

TEST(Permissions, UnresolvedFoldersAdmitNothing) {
    AppBaseDirs none;
    EXPECT_FALSE(fs_path_in_scope("/", none));
    EXPECT_FALSE(fs_path_in_scope("/tmp/x", none));
    AppBaseDirs relative{"cfg", "data", "data", "cache", "logs"};
    EXPECT_FALSE(fs_path_in_scope("/data/x", relative));
}

}  // namespace
}  // namespace tv
