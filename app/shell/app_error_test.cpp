#include "app/shell/app_error.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(AppError, EveryKindReachesTheInterfaceAsItsMessageAlone) {
    const ErrorKind kinds[] = {ErrorKind::Io,       ErrorKind::Engine,     ErrorKind::Storage,
                               ErrorKind::Detect,   ErrorKind::BadRequest, ErrorKind::Screenshot,
                               ErrorKind::Internal, ErrorKind::Http,       ErrorKind::Automation,
                               ErrorKind::Sqlite};
    for (ErrorKind kind : kinds) {
        AppError error{kind, "x"};
        EXPECT_EQ(error.text(), "x");
        EXPECT_EQ(nlohmann::json(error), nlohmann::json("x"));
        EXPECT_EQ(error_reply_text(error), "\"x\"");
    }
}

TEST(AppError, DebugFormNamesTheKindAndQuotesTheMessage) {
    struct Case {
        AppError error;
        std::string debug;
        std::string reply;
    };
    const Case cases[] = {
        {AppError::engine("x"), R"(Engine("x"))", R"("x")"},
        {AppError::storage("say \"hi\"\nnow"), R"(Storage("say \"hi\"\nnow"))",
         R"("say \"hi\"\nnow")"},
        {AppError::io(""), R"(Io(""))", R"("")"},
        {AppError::sqlite("锁获取失败: a\\b"), R"(Sqlite("锁获取失败: a\\b"))",
         R"("锁获取失败: a\\b")"},
        {AppError::bad_request("\x01"), R"(BadRequest("\u{1}"))", R"("\u0001")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.debug(), c.debug);
        EXPECT_EQ(error_reply_text(c.error), c.reply);
    }
}

TEST(AppError, AMessageTheWriterRefusesBecomesTheWritersErrorText) {
    std::string reply = error_reply_text(AppError::internal("bad \xff byte"));
    auto parsed = nlohmann::json::parse(reply);
    ASSERT_TRUE(parsed.is_string());
    EXPECT_NE(parsed.get<std::string>().find("invalid UTF-8"), std::string::npos);
}

TEST(Result, CarriesAValueOrAnError) {
    Result<int> good = 3;
    Result<int> bad = AppError::http("down");
    Result<void> done;
    Result<void> failed = AppError::io("no");
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(*good, 3);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), AppError::http("down"));
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(failed.error().text(), "no");
}

}  // namespace
}  // namespace tv
