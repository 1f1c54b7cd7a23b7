// Commands called through a router in tests, each waited for until its one answer.
#pragma once

#include <future>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "app/shell/router.h"

namespace tv {

inline Reply invoke_and_wait(Router& router, std::string_view name, Json args = Json::object()) {
    std::promise<Reply> reply;
    router.invoke(name, std::move(args), [&](Reply r) { reply.set_value(std::move(r)); });
    return reply.get_future().get();
}

// The result of a call expected to succeed.
inline Json invoke_result(Router& router, std::string_view name, Json args = Json::object()) {
    Reply reply = invoke_and_wait(router, name, std::move(args));
    EXPECT_TRUE(reply.ok) << name << ": " << reply.json;
    return Json::parse(reply.json);
}

}  // namespace tv
