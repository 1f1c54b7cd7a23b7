// Tests of the command families that keep their data in a part of the JSON store: a router with a
// fresh application state in a folder of its own, calls as the interface makes them, and steps that
// check each reply and what the part's file then holds.
#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/app_state.h"
#include "app/shell/router.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {

class StoreCommandTest : public ::testing::Test {
  protected:
    explicit StoreCommandTest(void (*register_family)(Router&)) : router(runtime) {
        register_family(router);
        open();
    }

    void open() { router.manage(new_app_state(base.path())); }

    Reply call(std::string_view name, const std::string& body) {
        auto reply = std::make_shared<std::promise<Reply>>();
        auto future = reply->get_future();
        if (!router.dispatch_invoke(name, Json::parse(body),
                                    [reply](Reply r) { reply->set_value(r); })) {
            return {false, "not handled"};
        }
        if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            return {false, "timed out"};
        }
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

}  // namespace tv
