#include "app/system/setting_commands.h"

#include <gtest/gtest.h>

#include "app/shell/store_command_testing.h"

namespace tv {
namespace {

class SettingCommandsTest : public StoreCommandTest {
  protected:
    SettingCommandsTest() : StoreCommandTest(register_setting_commands) {}
};

TEST_F(SettingCommandsTest, SettingsReplaceTopLevelKeysWhole) {
    run("setting",
        {
            {"setting_get", "{}", true, "{}", ""},
            {"setting_update", R"({"data":[1]})", true, "true", ""},
            {"setting_update", R"({"data":"x"})", true, "true", ""},
            {"setting_update", R"({"data":{}})", true, "true", ""},
            {"setting_update", R"({"data":{"b":1,"a":{"x":1}}})", true, "true",
             R"({"a":{"x":1},"b":1})"},
            {"setting_update", R"({"data":{"a":{"y":2}}})", true, "true", R"({"a":{"y":2},"b":1})"},
            {"setting_update", R"({"data":{"n":null}})", true, "true",
             R"({"a":{"y":2},"b":1,"n":null})"},
            {"setting_get", "{}", true, R"({"a":{"y":2},"b":1,"n":null})",
             R"({"a":{"y":2},"b":1,"n":null})"},
            {"setting_update", "{}", false, R"("command setting_update missing required key data")",
             R"({"a":{"y":2},"b":1,"n":null})"},
        });
}

TEST_F(SettingCommandsTest, ABrokenSettingsFileOpensEmptyAndIsOverwrittenByTheNextUpdate) {
    write_file(part("setting"), "{broken");
    open();
    EXPECT_EQ(call("setting_get", "{}").json, "{}");
    EXPECT_EQ(read_file(part("setting")), "{broken");
    run("setting", {{"setting_update", R"({"data":{"k":true}})", true, "true", R"({"k":true})"}});
}

TEST_F(SettingCommandsTest, SettingsThatAreNoObjectRefuseAnUpdate) {
    write_file(part("setting"), "[1]");
    open();
    Reply reply = call("setting_update", R"({"data":{"k":1}})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(read_file(part("setting")), "[1]");
    EXPECT_EQ(call("setting_get", "{}").json, "[1]");
}

}  // namespace
}  // namespace tv
