#include "app/shell/shell_commands.h"

#include <future>

#include <gtest/gtest.h>

#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

using namespace std::chrono_literals;

class ShellCommandsTest : public ::testing::Test {
  protected:
    ShellCommandsTest() : router(runtime) {
        register_shell_commands(router);
        open();
    }

    void open() { router.manage(new_app_state(base.path())); }

    Reply call(std::string_view name, const std::string& body) {
        auto reply = std::make_shared<std::promise<Reply>>();
        auto future = reply->get_future();
        if (!router.dispatch(name, Json::parse(body), [reply](Reply r) { reply->set_value(r); })) {
            return {false, "not handled"};
        }
        if (future.wait_for(5s) != std::future_status::ready) return {false, "timed out"};
        return future.get();
    }

    std::filesystem::path part(const char* name) const {
        return base.path() / "storage" / (std::string(name) + ".json");
    }

    // Each step: a call, its expected reply, and what the part's file then holds ("" when
    // missing).
    struct Step {
        const char* command;
        const char* body;
        bool ok;
        const char* reply;
        const char* file;
    };
    void run(const char* part_name, const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            Reply reply = call(step.command, step.body);
            EXPECT_EQ(reply.ok, step.ok) << step.command << " " << step.body;
            EXPECT_EQ(reply.json, step.reply) << step.command << " " << step.body;
            if (*step.file) {
                EXPECT_EQ(Json::parse(read_file(part(part_name))), Json::parse(step.file))
                    << step.command << " " << step.body;
            } else {
                EXPECT_FALSE(std::filesystem::exists(part(part_name)))
                    << step.command << " " << step.body;
            }
        }
    }

    TempFolder base;
    Runtime runtime{2};
    Router router;
};

TEST_F(ShellCommandsTest, SettingsReplaceTopLevelKeysWhole) {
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

TEST_F(ShellCommandsTest, ABrokenSettingsFileOpensEmptyAndIsOverwrittenByTheNextUpdate) {
    write_file(part("setting"), "{broken");
    open();
    EXPECT_EQ(call("setting_get", "{}").json, "{}");
    EXPECT_EQ(read_file(part("setting")), "{broken");
    run("setting", {{"setting_update", R"({"data":{"k":true}})", true, "true", R"({"k":true})"}});
}

TEST_F(ShellCommandsTest, SettingsThatAreNoObjectRefuseAnUpdate) {
    write_file(part("setting"), "[1]");
    open();
    Reply reply = call("setting_update", R"({"data":{"k":1}})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(read_file(part("setting")), "[1]");
    EXPECT_EQ(call("setting_get", "{}").json, "[1]");
}

TEST_F(ShellCommandsTest, AFreshManualPartAnswersWithoutWriting) {
    run("manual", {
                      {"manual_list", "{}", true, "[]", ""},
                      {"manual_get", R"({"id":"a"})", true, "null", ""},
                      {"manual_update", R"({"id":"a","updates":{"k":1}})", true, "null", ""},
                      {"manual_delete", R"({"id":"a"})", true, "false", ""},
                      {"manual_batch_delete", R"({"ids":["a","b"]})", true, "true", ""},
                  });
}

TEST_F(ShellCommandsTest, GameRecordsLiveByTheirManualId) {
    run("manual",
        {
            {"manual_create", R"({"manual":{"name":"n","manualId":"a"}})", true,
             R"({"manualId":"a","name":"n"})", R"({"manuals":[{"manualId":"a","name":"n"}]})"},
            {"manual_create", R"({"manual":{"manualId":"a"}})", false, R"("manualId=a 已存在")",
             R"({"manuals":[{"manualId":"a","name":"n"}]})"},
            {"manual_create", R"({"manual":{}})", false, R"("缺少 manualId 字段")",
             R"({"manuals":[{"manualId":"a","name":"n"}]})"},
            {"manual_create", R"({"manual":{"manualId":7}})", true, R"({"manualId":7})",
             R"({"manuals":[{"manualId":"a","name":"n"},{"manualId":7}]})"},
            {"manual_get", R"({"id":"7"})", true, "null",
             R"({"manuals":[{"manualId":"a","name":"n"},{"manualId":7}]})"},
            {"manual_create", R"({"manual":"loose"})", true, R"("loose")",
             R"({"manuals":[{"manualId":"a","name":"n"},{"manualId":7},"loose"]})"},
            {"manual_update", R"({"id":"a","updates":{}})", true, R"({"manualId":"a","name":"n"})",
             R"({"manuals":[{"manualId":"a","name":"n"},{"manualId":7},"loose"]})"},
            {"manual_update", R"({"id":"a","updates":[1]})", true, R"({"manualId":"a","name":"n"})",
             R"({"manuals":[{"manualId":"a","name":"n"},{"manualId":7},"loose"]})"},
            {"manual_update", R"({"id":"a","updates":null})", true,
             R"({"manualId":"a","name":"n"})",
             R"({"manuals":[{"manualId":"a","name":"n"},{"manualId":7},"loose"]})"},
            {"manual_update", R"({"id":"a","updates":{"name":null,"manualId":"b"}})", true,
             R"({"manualId":"b","name":null})",
             R"({"manuals":[{"manualId":"b","name":null},{"manualId":7},"loose"]})"},
            {"manual_get", R"({"id":"a"})", true, "null",
             R"({"manuals":[{"manualId":"b","name":null},{"manualId":7},"loose"]})"},
            {"manual_list", "{}", true, R"([{"manualId":"b","name":null},{"manualId":7},"loose"])",
             R"({"manuals":[{"manualId":"b","name":null},{"manualId":7},"loose"]})"},
            {"manual_batch_create",
             R"({"manuals":[{"z":1,"manualId":"d"},{"manualId":"d","n":2}]})", true,
             R"([{"manualId":"d","z":1},{"manualId":"d","n":2}])",
             R"({"manuals":[{"manualId":"d","z":1},{"manualId":"d","n":2}]})"},
            {"manual_get", R"({"id":"d"})", true, R"({"manualId":"d","z":1})",
             R"({"manuals":[{"manualId":"d","z":1},{"manualId":"d","n":2}]})"},
            {"manual_batch_delete", R"({"ids":["d","d"]})", true, "true", R"({"manuals":[]})"},
        });
}

TEST_F(ShellCommandsTest, AManualPartWithoutItsArrayFailsEveryChange) {
    write_file(part("manual"), "[]");
    open();
    const char* refused = R"("key 'manuals' 不是数组")";
    run("manual", {
                      {"manual_list", "{}", true, "[]", "[]"},
                      {"manual_get", R"({"id":"a"})", true, "null", "[]"},
                      {"manual_create", R"({"manual":{"manualId":"a"}})", false, refused, "[]"},
                      {"manual_update", R"({"id":"a","updates":{}})", false, refused, "[]"},
                      {"manual_delete", R"({"id":"a"})", false, refused, "[]"},
                      {"manual_batch_create", R"({"manuals":[]})", false, refused, "[]"},
                      {"manual_batch_delete", R"({"ids":["a"]})", false, refused, "[]"},
                  });
}

TEST_F(ShellCommandsTest, APoisonedPartFailsItsCommandsOnly) {
    auto state = new_app_state(base.path());
    router.manage(state);
    try {
        auto guard = state->manual_store.lock();
        throw std::runtime_error("a task failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
    const char* poisoned = R"("poisoned lock: another task failed inside")";
    EXPECT_EQ(call("manual_list", "{}").json, poisoned);
    EXPECT_EQ(call("manual_create", R"({"manual":{"manualId":"a"}})").json, poisoned);
    EXPECT_EQ(call("setting_get", "{}").json, "{}");
}

}  // namespace
}  // namespace tv
