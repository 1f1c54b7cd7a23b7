#include "app/updates/web_commands.h"

#include <gtest/gtest.h>

#include "app/updates/bundle_testing.h"

namespace tv {
namespace {

using testdata::FakeHost;

Reply call_web_ready(Router& router) {
    Reply reply{false, "not answered"};
    router.invoke("web_ready", Json::object(), [&](Reply r) { reply = std::move(r); });
    return reply;  // an inline row answers before invoke returns
}

TEST(WebReadyCommand, ConfirmsAndAnswersNull) {
    FakeHost fake;
    auto bundles = std::make_shared<WebBundles>(fake.host());
    ASSERT_TRUE(web_state_save(fake.host().app_data_folder,
                               {"id", "1.1.0.3", std::nullopt, std::nullopt, 1}));
    Runtime runtime(1, 1);
    Router router(runtime);
    register_web_bundle_commands(router, bundles);

    Reply reply = call_web_ready(router);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, "null");
    EXPECT_TRUE(bundles->ready());
    EXPECT_EQ(web_state_load(fake.host().app_data_folder).attempts, 0u);
}

TEST(WebReadyCommand, SaveFailureRejectsWithItsMessage) {
    FakeHost fake;
    fake.data_available = false;
    auto bundles = std::make_shared<WebBundles>(fake.host());
    Runtime runtime(1, 1);
    Router router(runtime);
    register_web_bundle_commands(router, bundles);

    Reply reply = call_web_ready(router);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, "\"无法获取应用数据目录: no data folder\"");
    EXPECT_TRUE(bundles->ready());
}

}  // namespace
}  // namespace tv
