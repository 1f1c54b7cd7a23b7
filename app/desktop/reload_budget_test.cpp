#include "app/desktop/reload_budget.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using std::chrono::seconds;

TEST(ReloadBudget, GrantsAtMostTheLimitInAnySpan) {
    struct Case {
        std::vector<int> at;  // seconds of each asked reload
        std::vector<bool> granted;
    };
    const Case cases[] = {
        {{0, 1, 2}, {true, true, true}},
        {{0, 1, 2, 3}, {true, true, true, false}},
        // A refused ask does not count: the span runs from the granted reloads.
        {{0, 1, 2, 3, 59, 60}, {true, true, true, false, false, true}},
        {{0, 30, 59, 59, 60}, {true, true, true, false, true}},
        {{0, 60, 120, 180}, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        ReloadBudget budget(3, seconds(60));
        std::vector<bool> got;
        for (int s : c.at) got.push_back(budget.take(ReloadBudget::Clock::time_point(seconds(s))));
        EXPECT_EQ(got, c.granted) << "case starting " << c.at.front() << ", " << c.at.size()
                                  << " asks";
    }
}

}  // namespace
}  // namespace tv
