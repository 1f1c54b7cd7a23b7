#include "app/updates/update_url.h"

#include <gtest/gtest.h>

#include "app/updates/app_update_check.h"
#include "app/updates/update_testing.h"

namespace tv {
namespace {

using testdata::UpdateService;

TEST(UpdateUrlAllowed, OnlyHttpsOnTheTwoHosts) {
    UpdateService service;
    UpdateSettings settings = service.settings();
    struct Case {
        std::string_view url;
        bool allowed;
    } cases[] = {
        {"https://api.tolvane.test/api/app-versions/latest/deduruv-idozo", true},
        {"https://web.tolvane.test/bundle.zip", true},
        {"https://API.Tolvane.TEST/x", true},
        {"https://api.tolvane.test:8443/any/path?q=1#frag", true},
        {"http://api.tolvane.test/x", false},
        {"HTTPS://api.tolvane.test/x", false},
        {"Https://api.tolvane.test/x", false},
        {"https://", false},
        {"", false},
        {"//api.tolvane.test/x", false},
        {"ftp://api.tolvane.test/x", false},
        {"https://x.api.tolvane.test/", false},
        {"https://evilapi.tolvane.test/", false},
        {"https://api.tolvane.test.other.test/", false},
        {"https://api.tolvane.testx/", false},
        {"https://other.tolvane.test/api.tolvane.test", false},
        {"https://other.tolvane.test/?host=api.tolvane.test", false},
        {"https://other.tolvane.test/#api.tolvane.test", false},
        {"https://api.tolvane.test@other.tolvane.test/", false},
        {"https://api.tolvane.test:pw@other.tolvane.test/", false},
        {"https://user@api.tolvane.test/", false},
        {"https://user:pw@api.tolvane.test/", false},
        {"https://:pw@api.tolvane.test/", false},
        {"https://api.tolvane.test./", false},
        {"https://api.tolvane.test:notaport/", false},
        {" https://api.tolvane.test/", false},
    };
    for (auto [url, allowed] : cases) {
        auto checked = update_url_allowed(url, settings);
        EXPECT_EQ(checked.ok(), allowed) << url;
        if (allowed) continue;
        EXPECT_EQ(checked.error(), AppError::bad_request("不允许的更新地址")) << url;
        auto refused = updater_check(url, "1.1.0", settings);
        ASSERT_FALSE(refused) << url;
        EXPECT_EQ(refused.error(), AppError::bad_request("不允许的更新地址")) << url;
    }
    EXPECT_EQ(service.server().connections(), 0);
}

TEST(UpdateUrlAllowed, ABuildWithoutHostsAllowsNothing) {
    UpdateSettings none;
    EXPECT_FALSE(update_url_allowed("https://api.tolvane.test/", none));
    EXPECT_FALSE(update_url_allowed("https:///x", none));
}

}  // namespace
}  // namespace tv
