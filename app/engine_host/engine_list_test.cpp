#include "app/engine_host/engine_list.h"

#include <future>

#include <gtest/gtest.h>

#include "app/engine_host/engine_discovery.h"
#include "app/engine_host/engine_testing.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using namespace tv::testdata;

Json record(const fs::path& path, std::string name, std::string id = "") {
    Json r{{"comm", "process"},
           {"name", std::move(name)},
           {"path", path.string()},
           {"protocol", "uci"}};
    r["engineId"] = id.empty() ? engine_id_for_path(path.string()) : id;
    return r;
}

class EngineListTest : public ::testing::Test {
  protected:
    EngineListTest() : runtime_(2), router_(runtime_) {
        register_engine_list_commands(router_);
        app_.app_state = new_app_state(tmp_.path() / "data", &runtime_);
        app_.resources = tmp_.path() / "res";
        router_.manage(app_.app_state);
        router_.set_app(&app_);
    }

    Reply call(std::string_view name, Json args = Json::object()) {
        std::promise<Reply> reply;
        router_.invoke(name, std::move(args), [&](Reply r) { reply.set_value(std::move(r)); });
        return reply.get_future().get();
    }
    Json ok(std::string_view name, Json args = Json::object()) {
        Reply reply = call(name, std::move(args));
        EXPECT_TRUE(reply.ok) << name << ": " << reply.json;
        return Json::parse(reply.json);
    }
    std::string failure(std::string_view name, Json args = Json::object()) {
        Reply reply = call(name, std::move(args));
        EXPECT_FALSE(reply.ok) << name << ": " << reply.json;
        return Json::parse(reply.json).get<std::string>();
    }

    void store(Json value) {
        auto guard = app_.app_state->engine_store.lock();
        (*guard)->value = std::move(value);
    }
    fs::path store_file() {
        auto guard = app_.app_state->engine_store.lock();
        return (*guard)->path;
    }
    Json saved() { return Json::parse(read_file(store_file())); }
    fs::path engine_file(const std::string& name) {
        fs::path path = app_.resources / "engines" / name;
        write_file(path, "x");
        return path;
    }
    std::vector<Json> scanned_events() {
        std::lock_guard lock(app_.mutex);
        std::vector<Json> payloads;
        for (const auto& [name, payload] : app_.events) {
            if (name == "engine-scanned") payloads.push_back(payload);
        }
        return payloads;
    }

    PrivateTmp tmp_;
    RecordingApp app_;
    Runtime runtime_;
    Router router_;
};

TEST(FilterEngineList, KeepsStoredRecordsWhoseFilesExistThenAddsNewOnes) {
    TempFolder folder;
    fs::path here = folder.path() / "here.exe";
    write_file(here, "x");
    Json kept = record(here, "renamed by the user");
    Json no_id{{"path", here.string()}};
    Json folder_record{{"path", folder.path().string()}, {"engineId", "dir"}};
    std::vector<Json> stored = {kept,    Json{{"path", (folder.path() / "gone.exe").string()}},
                                no_id,   folder_record,
                                Json(5), Json{{"path", 7}},
                                nullptr};
    Json found_again = record(here, "here");
    Json found_new = record(folder.path() / "new.exe", "new");
    std::vector<Json> scanned = {found_again, Json("x"), Json{{"engineId", 3}}, found_new,
                                 found_new};
    EXPECT_EQ(Json(filter_engine_list(stored, scanned)),
              Json::array({kept, no_id, folder_record, found_new, found_new}));
}

TEST(FillEngineDefaults, AddsCommAndIdentifiersOnly) {
    std::vector<Json> list = {
        Json{{"path", "/e/a.exe"}}, Json{{"path", "/e/b.exe"}, {"engineId", ""}, {"comm", 3}},
        Json{{"engineId", "kept"}, {"comm", "process"}}, nullptr, Json("text")};
    EXPECT_TRUE(fill_engine_defaults(list));
    EXPECT_EQ(Json(list), Json::array({Json{{"comm", "process"},
                                            {"engineId", engine_id_for_path("/e/a.exe")},
                                            {"path", "/e/a.exe"}},
                                       Json{{"comm", "process"},
                                            {"engineId", engine_id_for_path("/e/b.exe")},
                                            {"path", "/e/b.exe"}},
                                       Json{{"comm", "process"}, {"engineId", "kept"}},
                                       Json{{"comm", "process"}}, Json("text")}));
    EXPECT_FALSE(fill_engine_defaults(list));
}

TEST_F(EngineListTest, RefreshMergesSavesAndTellsTheInterface) {
    fs::path known = engine_file("dravonix-avx2.exe");
    fs::path fresh = engine_file("fresh.exe");
    fs::path gone = tmp_.path() / "gone.exe";
    Json stored = record(known, "My engine");
    store({{"engines", {record(gone, "gone"), stored}}});

    Json merged = ok("engine_refresh");
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], stored);
    EXPECT_EQ(merged[1].at("path"), fresh.string());
    EXPECT_EQ(merged[1].at("engineId"), engine_id_for_path(fresh.string()));
    EXPECT_EQ(saved().at("engines"), merged);
    EXPECT_EQ(scanned_events(), std::vector<Json>{merged});

    // Stable identifiers: a second refresh adds nothing.
    EXPECT_EQ(ok("engine_refresh"), merged);
}

TEST_F(EngineListTest, WithoutAnEnginesFolderRefreshKeepsTheStoredFilesThatExist) {
    fs::path kept = tmp_.path() / "kept.exe";
    write_file(kept, "x");
    store({{"engines", {record(tmp_.path() / "gone.exe", "gone"), record(kept, "kept")}}});
    ASSERT_FALSE(fs::exists(app_.resources / "engines"));
    Json merged = ok("engine_refresh");
    EXPECT_EQ(merged, Json::array({record(kept, "kept")}));
    EXPECT_EQ(saved().at("engines"), merged);
    EXPECT_EQ(scanned_events(), std::vector<Json>{merged});
}

TEST_F(EngineListTest, ARecordWithoutIdentifierDoesNotHideTheScannedOne) {
    fs::path file = engine_file("a.exe");
    Json stored{{"path", file.string()}, {"name", "no id"}};
    store({{"engines", Json::array({stored})}});
    Json merged = ok("engine_refresh");
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], stored);
    EXPECT_EQ(merged[1].at("engineId"), engine_id_for_path(file.string()));
}

TEST_F(EngineListTest, AnEmptySaveThenARefreshAddsEveryEngineAgain) {
    engine_file("a.exe");
    engine_file("b.exe");
    Json all = ok("engine_refresh");
    EXPECT_EQ(ok("engine_save_batch", {{"engines", Json::array()}}), Json::array());
    EXPECT_EQ(saved().at("engines"), Json::array());
    EXPECT_EQ(ok("engine_refresh"), all);
}

TEST_F(EngineListTest, SaveBatchStoresTheArrayAsItComes) {
    Json engines = {5, nullptr, Json{{"anything", true}}};
    EXPECT_EQ(ok("engine_save_batch", {{"engines", engines}}), engines);
    EXPECT_EQ(saved().at("engines"), engines);
}

TEST_F(EngineListTest, ListFillsDefaultsAndSavesOnce) {
    store({{"engines", {Json{{"path", "/e/a.exe"}, {"comm", 1}}, Json{{"engineId", "x"}}}}});
    Json expected = {Json{{"comm", "process"},
                          {"engineId", engine_id_for_path("/e/a.exe")},
                          {"path", "/e/a.exe"}},
                     Json{{"comm", "process"}, {"engineId", "x"}}};
    EXPECT_EQ(ok("engine_list"), expected);
    EXPECT_EQ(saved().at("engines"), expected);
    fs::remove(store_file());
    EXPECT_EQ(ok("engine_list"), expected);
    EXPECT_FALSE(fs::exists(store_file()));
}

TEST_F(EngineListTest, AValueWithoutAnArrayIsAnErrorExceptForList) {
    engine_file("a.exe");
    store({{"engines", {{"not", "an array"}}}});
    EXPECT_EQ(ok("engine_list"), Json::array());
    EXPECT_FALSE(fs::exists(store_file()));
    EXPECT_EQ(failure("engine_refresh"), "key 'engines' 不是数组");
    EXPECT_EQ(failure("engine_save_batch", {{"engines", Json::array()}}), "key 'engines' 不是数组");
    EXPECT_FALSE(fs::exists(store_file()));
    EXPECT_TRUE(scanned_events().empty());
}

TEST_F(EngineListTest, RefreshFailuresChangeNothing) {
    store({{"engines", Json::array()}});
    write_file(app_.resources / "engines", "a file");
    EXPECT_EQ(failure("engine_refresh"), "读取目录失败: Not a directory (os error 20)");
    app_.resource_failure = "no folder";
    EXPECT_EQ(failure("engine_refresh"), "获取资源目录失败: no folder");
    EXPECT_FALSE(fs::exists(store_file()));
    EXPECT_TRUE(scanned_events().empty());
}

TEST_F(EngineListTest, APoisonedLockFailsEveryCommand) {
    fs::path file = store_file();
    try {
        auto guard = app_.app_state->engine_store.lock();
        throw std::runtime_error("a task failed");
    } catch (const std::runtime_error&) {
    }
    for (const char* name : {"engine_refresh", "engine_list"}) {
        EXPECT_EQ(failure(name), "poisoned lock: another task failed inside") << name;
    }
    EXPECT_EQ(failure("engine_save_batch", {{"engines", Json::array()}}),
              "poisoned lock: another task failed inside");
    merge_engine_list_at_startup(*app_.app_state, app_.resources);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(EngineListTest, StartUpMergesWithoutAnEvent) {
    fs::path file = engine_file("a.exe");
    store({{"engines", Json::array({record(tmp_.path() / "gone.exe", "gone")})}});
    merge_engine_list_at_startup(*app_.app_state, app_.resources);
    ASSERT_EQ(saved().at("engines").size(), 1u);
    EXPECT_EQ(saved().at("engines")[0].at("path"), file.string());

    // An "engines" file scans as nothing; the stored list is still filtered and saved.
    fs::remove_all(app_.resources / "engines");
    write_file(app_.resources / "engines", "a file");
    fs::path kept = tmp_.path() / "kept.exe";
    write_file(kept, "x");
    store({{"engines", {record(kept, "kept"), record(tmp_.path() / "gone.exe", "gone")}}});
    merge_engine_list_at_startup(*app_.app_state, app_.resources);
    EXPECT_EQ(saved().at("engines"), Json::array({record(kept, "kept")}));
    EXPECT_TRUE(scanned_events().empty());
}

}  // namespace
}  // namespace tv
