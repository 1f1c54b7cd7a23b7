#include "app/books/manual_commands.h"

#include <gtest/gtest.h>

#include "app/shell/store_command_testing.h"

namespace tv {
namespace {

class ManualCommandsTest : public StoreCommandTest {
  protected:
    ManualCommandsTest() : StoreCommandTest(register_manual_commands) {}
};

TEST_F(ManualCommandsTest, AFreshManualPartAnswersWithoutWriting) {
    run("manual", {
                      {"manual_list", "{}", true, "[]", ""},
                      {"manual_get", R"({"id":"a"})", true, "null", ""},
                      {"manual_update", R"({"id":"a","updates":{"k":1}})", true, "null", ""},
                      {"manual_delete", R"({"id":"a"})", true, "false", ""},
                      {"manual_batch_delete", R"({"ids":["a","b"]})", true, "true", ""},
                  });
}

TEST_F(ManualCommandsTest, GameRecordsLiveByTheirManualId) {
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

TEST_F(ManualCommandsTest, AnUpdateThatChangesNothingStillWritesThePart) {
    run("manual", {{"manual_create", R"({"manual":{"manualId":"a"}})", true, R"({"manualId":"a"})",
                    R"({"manuals":[{"manualId":"a"}]})"}});
    std::filesystem::remove(part("manual"));
    run("manual", {{"manual_update", R"({"id":"a","updates":{}})", true, R"({"manualId":"a"})",
                    R"({"manuals":[{"manualId":"a"}]})"}});
}

TEST_F(ManualCommandsTest, AManualPartWithoutItsArrayFailsEveryChange) {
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

TEST_F(ManualCommandsTest, APoisonedPartFailsItsCommandsOnly) {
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
    auto settings = state->setting_store.lock();  // the other parts stay usable
    ASSERT_TRUE(settings);
    EXPECT_EQ((*settings)->value.dump(), "{}");
}

}  // namespace
}  // namespace tv
