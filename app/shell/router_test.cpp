#include "app/shell/router.h"

#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace std::chrono_literals;

// Calls a command and waits for its reply; nullopt when the router does not handle the name.
std::optional<Reply> call(Router& router, std::string_view name, CallBody body) {
    auto reply = std::make_shared<std::promise<Reply>>();
    std::future<Reply> future = reply->get_future();
    if (!router.dispatch_invoke(name, std::move(body), [reply](Reply r) { reply->set_value(r); })) {
        return std::nullopt;
    }
    if (future.wait_for(5s) != std::future_status::ready) return Reply{false, "timed out"};
    return future.get();
}

Reply call_json(Router& router, std::string_view name, const char* body) {
    auto reply = call(router, name, Json::parse(body));
    return reply ? *reply : Reply{false, "not handled"};
}

// Answers with the arguments it received, as JSON, to show what extraction gave the handler.
Json echo(const Args& args, const std::vector<ArgSpec>& specs) {
    Json out = Json::object();
    for (const ArgSpec& spec : specs) {
        if (!args.has(spec.key)) continue;
        switch (spec.type) {
            case ArgType::Text:
                out[spec.key] = args.get<std::string>(spec.key);
                break;
            case ArgType::Integer:
                out[spec.key] = args.get<std::int64_t>(spec.key);
                break;
            case ArgType::Unsigned:
                out[spec.key] = args.get<std::uint64_t>(spec.key);
                break;
            case ArgType::Number:
                out[spec.key] = args.get<double>(spec.key);
                break;
            case ArgType::Boolean:
                out[spec.key] = args.get<bool>(spec.key);
                break;
            case ArgType::Value:
                out[spec.key] = args.get<Json>(spec.key);
                break;
            case ArgType::Integers:
                out[spec.key] = args.get<std::vector<std::int64_t>>(spec.key);
                break;
            case ArgType::Texts:
                out[spec.key] = args.get<std::vector<std::string>>(spec.key);
                break;
            case ArgType::Values:
                out[spec.key] = args.get<std::vector<Json>>(spec.key);
                break;
            case ArgType::Bytes:
                out[spec.key] = args.get<Bytes>(spec.key);
                break;
        }
    }
    return out;
}

class RouterTest : public ::testing::Test {
  protected:
    RouterTest() : router(runtime) {
        router.manage(
            std::make_shared<AppState>(JsonStore{}, JsonStore{}, JsonStore{}, JsonStore{}));
        // Rows of the real table, bound to handlers that echo their arguments.
        for (const char* name :
             {"os_sleep", "os_window_exists", "effect_set_zoom_factor", "effect_restore_window",
              "file_exists", "book_clear_cache", "os_get_window_icons", "manual_batch_delete",
              "engine_save_batch", "detect_detect_board", "file_copy_file",
              "dialog_show_save_dialog"}) {
            const CommandSpec* spec = nullptr;
            for (const CommandSpec& row : command_table()) {
                if (row.name == name) spec = &row;
            }
            router.handle(
                name,
                [specs = spec->args](const CommandContext&, const Args& args) -> Result<Json> {
                    return echo(args, specs);
                });
        }
    }

    Runtime runtime{4};
    Router router;
};

TEST(CommandTable, HoldsEveryCommandOnceWithValidNames) {
    const auto& table = command_table();
    EXPECT_EQ(table.size(), 105u);
    std::set<std::string_view> names;
    for (const CommandSpec& spec : table) {
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
        EXPECT_GE(spec.name.size(), 7u) << spec.name;
        EXPECT_LE(spec.name.size(), 35u) << spec.name;
        EXPECT_EQ(spec.runs == Runs::Inline, spec.name == "web_ready") << spec.name;
    }
}

TEST_F(RouterTest, NamesMatchExactlyAndUnboundRowsAreNotFound) {
    EXPECT_TRUE(call(router, "file_exists", Json{{"path", "/x"}}));
    for (const char* name : {"File_exists", "file_exists ", " file_exists", "file_exist",
                             "file_exists_", "os_exit", "no_such_command", ""}) {
        EXPECT_FALSE(call(router, name, Json{{"path", "/x"}})) << name;
    }
    std::promise<Reply> reply;
    router.invoke("File_exists", Json::object(), [&](Reply r) { reply.set_value(r); });
    Reply r = reply.get_future().get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.json, R"("Command File_exists not found")");
}

TEST_F(RouterTest, ExtractsArgumentsWithTheTextsOfEveryMismatch) {
    struct Case {
        const char* command;
        const char* body;
        bool ok;
        const char* reply;
    };
    const Case cases[] = {
        {"os_sleep", R"({"ms":0})", true, R"({"ms":0})"},
        {"os_sleep", R"({"ms":-1})", false,
         R"("invalid args `ms` for command `os_sleep`: invalid value: integer `-1`, expected u64")"},
        {"os_sleep", R"({"ms":1.5})", false,
         R"("invalid args `ms` for command `os_sleep`: invalid type: floating point `1.5`, expected u64")"},
        {"os_sleep", R"({"ms":"5"})", false,
         R"("invalid args `ms` for command `os_sleep`: invalid type: string \"5\", expected u64")"},
        {"os_sleep", R"({"ms":18446744073709551615})", true, R"({"ms":18446744073709551615})"},
        {"os_window_exists", R"({"hwnd":12})", true, R"({"hwnd":12})"},
        {"os_window_exists", R"({"hwnd":-12})", true, R"({"hwnd":-12})"},
        {"os_window_exists", R"({"hwnd":12.0})", false,
         R"("invalid args `hwnd` for command `os_window_exists`: invalid type: floating point `12.0`, expected i64")"},
        {"os_window_exists", R"({"hwnd":9223372036854775808})", false,
         R"("invalid args `hwnd` for command `os_window_exists`: invalid value: integer `9223372036854775808`, expected i64")"},
        {"os_window_exists", R"({"hwnd":null})", false,
         R"("invalid args `hwnd` for command `os_window_exists`: invalid type: null, expected i64")"},
        {"effect_set_zoom_factor", R"({"factor":2})", true, R"({"factor":2.0})"},
        {"effect_set_zoom_factor", R"({"factor":true})", false,
         R"("invalid args `factor` for command `effect_set_zoom_factor`: invalid type: boolean `true`, expected f64")"},
        {"effect_restore_window", "{}", true, "{}"},
        {"effect_restore_window", R"({"jieqi":null})", true, "{}"},
        {"effect_restore_window", R"({"jieqi":false})", true, R"({"jieqi":false})"},
        {"effect_restore_window", R"({"jieqi":1})", false,
         R"("invalid args `jieqi` for command `effect_restore_window`: invalid type: integer `1`, expected a boolean")"},
        {"file_exists", R"({"path":"/a","extra":[1,{"x":2}]})", true, R"({"path":"/a"})"},
        {"file_exists", R"({"Path":"/a"})", false,
         R"("command file_exists missing required key path")"},
        {"file_exists", "[1]", false, R"("command file_exists missing required key path")"},
        {"file_exists", R"({"path":{}})", false,
         R"("invalid args `path` for command `file_exists`: invalid type: map, expected a string")"},
        {"file_copy_file", R"({"src":"a","dest":[]})", false,
         R"("invalid args `dest` for command `file_copy_file`: invalid type: sequence, expected a string")"},
        {"file_copy_file", R"({"dest":1})", false,
         R"("command file_copy_file missing required key src")"},
        {"book_clear_cache", R"("anything")", true, "{}"},
        {"dialog_show_save_dialog", R"({"options":null})", true, "{}"},
        {"dialog_show_save_dialog", R"({"options":[1]})", true, R"({"options":[1]})"},
        {"engine_save_batch", R"({"engines":[1,"a",null]})", true, R"({"engines":[1,"a",null]})"},
        {"os_get_window_icons", R"({"hwnds":[1,-2]})", true, R"({"hwnds":[1,-2]})"},
        {"os_get_window_icons", R"({"hwnds":[1,2.5]})", false,
         R"("invalid args `hwnds` for command `os_get_window_icons`: invalid type: floating point `2.5`, expected i64")"},
        {"manual_batch_delete", R"({"ids":["a","b"]})", true, R"({"ids":["a","b"]})"},
        {"manual_batch_delete", R"({"ids":"a"})", false,
         R"("invalid args `ids` for command `manual_batch_delete`: invalid type: string \"a\", expected a sequence")"},
        {"detect_detect_board", R"({"image":[0,255]})", true, R"({"image":[0,255]})"},
        {"detect_detect_board", R"({"image":[256]})", false,
         R"("invalid args `image` for command `detect_detect_board`: invalid value: integer `256`, expected u8")"},
        {"detect_detect_board", R"({"image":[-1]})", false,
         R"("invalid args `image` for command `detect_detect_board`: invalid value: integer `-1`, expected u8")"},
    };
    for (const Case& c : cases) {
        Reply reply = call_json(router, c.command, c.body);
        EXPECT_EQ(reply.ok, c.ok) << c.command << " " << c.body;
        EXPECT_EQ(reply.json, c.reply) << c.command << " " << c.body;
    }
}

TEST_F(RouterTest, ABytesPayloadCarriesNoArgument) {
    auto refused = call(router, "file_exists", Bytes{1, 2, 3});
    ASSERT_TRUE(refused);
    EXPECT_EQ(
        refused->json,
        R"("command file_exists expected a value for key path but the IPC call used a bytes payload")");
    auto accepted = call(router, "book_clear_cache", Bytes{1, 2, 3});
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->ok);
}

TEST_F(RouterTest, RepliesAreCompactJsonAndErrorsTheirMessageAlone) {
    router.add({"test_reply", {{"case", ArgType::Integer}}},
               [](const CommandContext&, Args args, Done done) {
                   switch (args.get<std::int64_t>("case")) {
                       case 0:
                           return done(Json::parse(R"({"b": [1, 2], "a": "棋"})"));
                       case 1:
                           return done(Json());
                       case 2:
                           return done(AppError::engine("引擎未运行"));
                       case 3:
                           return done(AppError::io("a \"b\"\nc"));
                       case 4:
                           return done(Json("\xff"));
                       default:
                           throw std::runtime_error("boom");
                   }
               });
    struct Case {
        int which;
        bool ok;
        const char* json;
    };
    const Case cases[] = {
        {0, true, R"({"a":"棋","b":[1,2]})"},
        {1, true, "null"},
        {2, false, R"("引擎未运行")"},
        {3, false, R"("a \"b\"\nc")"},
        {4, false, R"("[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF")"},
        {5, false, R"("boom")"},
    };
    for (const Case& c : cases) {
        Reply reply = *call(router, "test_reply", Json{{"case", c.which}});
        EXPECT_EQ(reply.ok, c.ok) << c.which;
        EXPECT_EQ(reply.json, c.json) << c.which;
    }
}

TEST_F(RouterTest, ATextHandlersAnswerIsSentAsWritten) {
    router.handle_json_text("file_get_stats",
                            [](const CommandContext&, const Args& args) -> Result<std::string> {
                                const std::string& path = args.get<std::string>("path");
                                if (path == "fail") return AppError::io("gone");
                                if (path == "throw") throw std::runtime_error("boom");
                                return R"({"size":1,"mtime":2.5})";
                            });
    const std::pair<const char*, Reply> cases[] = {
        {"x", {true, R"({"size":1,"mtime":2.5})"}},
        {"fail", {false, R"("gone")"}},
        {"throw", {false, R"("boom")"}},
    };
    for (const auto& [path, expected] : cases) {
        Reply reply = *call(router, "file_get_stats", Json{{"path", path}});
        EXPECT_EQ(reply.ok, expected.ok) << path;
        EXPECT_EQ(reply.json, expected.json) << path;
    }
    EXPECT_EQ(call_json(router, "file_get_stats", "{}").json,
              R"("command file_get_stats missing required key path")");
}

TEST_F(RouterTest, InlineRowsAnswerBeforeDispatchReturnsAndTaskRowsOnAWorker) {
    std::thread::id caller = std::this_thread::get_id();
    std::thread::id inline_thread, task_thread;
    router.add({"test_inline", {}, kInjectNone, Runs::Inline},
               [&](const CommandContext&, Args, Done done) {
                   inline_thread = std::this_thread::get_id();
                   done(Json(1));
               });
    router.add({"test_task", {}, kInjectNone, Runs::Task},
               [&](const CommandContext&, Args, Done done) {
                   task_thread = std::this_thread::get_id();
                   done(Json(2));
               });
    bool answered = false;
    ASSERT_TRUE(router.dispatch_invoke("test_inline", Json(), [&](Reply) { answered = true; }));
    EXPECT_TRUE(answered);
    EXPECT_EQ(inline_thread, caller);
    ASSERT_TRUE(call(router, "test_task", Json())->ok);
    EXPECT_NE(task_thread, caller);
}

TEST_F(RouterTest, TwoCallsFinishInTheOrderOfTheirOwnWork) {
    // The first call's work lasts until the second call has answered, however busy the machine:
    // the first can answer last only when the router runs the calls side by side.
    struct Answers {
        std::mutex mutex;
        std::vector<std::string> order;
        std::promise<void> short_answered;
        std::promise<std::vector<std::string>> both;
    };
    // Shared with the answers, which may still be unlocking after the test has read the order.
    auto answers = std::make_shared<Answers>();
    std::shared_future<void> short_answered = answers->short_answered.get_future().share();
    router.add({"test_long", {}}, [short_answered](const CommandContext& context, Args, Done done) {
        context.runtime.spawn_blocking([short_answered, done] {
            short_answered.wait_for(30s);
            done(Json());
        });
    });
    router.add({"test_short", {}}, [](const CommandContext& context, Args, Done done) {
        context.runtime.after(10ms, [done] { done(Json()); });
    });
    auto record = [answers](std::string name) {
        return [answers, name](Reply) {
            std::lock_guard lock(answers->mutex);
            answers->order.push_back(name);
            if (name == "short") answers->short_answered.set_value();
            if (answers->order.size() == 2) answers->both.set_value(answers->order);
        };
    };
    auto both = answers->both.get_future();
    ASSERT_TRUE(router.dispatch_invoke("test_long", Json::object(), record("long")));
    ASSERT_TRUE(router.dispatch_invoke("test_short", Json::object(), record("short")));
    ASSERT_EQ(both.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(both.get(), (std::vector<std::string>{"short", "long"}));
}

TEST_F(RouterTest, InjectsTheStateOnlyIntoRowsThatAskForIt) {
    Router router(runtime);
    router.add({"test_state", {}, kInjectState},
               [](const CommandContext& context, Args, Done done) {
                   done(Json(context.state != nullptr));
               });
    router.add({"test_plain", {}}, [](const CommandContext& context, Args, Done done) {
        done(Json(context.state != nullptr));
    });
    Reply unmanaged = *call(router, "test_state", Json());
    EXPECT_FALSE(unmanaged.ok);
    EXPECT_NE(unmanaged.json.find("state not managed"), std::string::npos);

    router.manage(std::make_shared<AppState>(JsonStore{}, JsonStore{}, JsonStore{}, JsonStore{}));
    EXPECT_EQ(call(router, "test_state", Json())->json, "true");
    EXPECT_EQ(call(router, "test_plain", Json())->json, "false");
}

TEST_F(RouterTest, BindingOutsideTheTableOrTwiceIsRefused) {
    auto handler = [](const CommandContext&, const Args&) -> Result<Json> { return Json(); };
    EXPECT_THROW(router.handle("not_in_table", handler), std::logic_error);
    EXPECT_THROW(router.handle("os_sleep", handler), std::logic_error);
}

}  // namespace
}  // namespace tv
