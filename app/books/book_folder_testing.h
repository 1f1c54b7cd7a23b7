// A fresh folder of book files for each test, and the text of a failure the test expects.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "app/shell/app_error.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {

class BookFolderTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name = "book.obk") const {
        return (folder_.path() / name).string();
    }

    // The message of a failure of `kind`; "" (and a failed expectation) for a success.
    template <class T>
    static std::string error_of(const Result<T>& result, ErrorKind kind = ErrorKind::Sqlite) {
        EXPECT_FALSE(result.ok());
        if (result.ok()) return "";
        EXPECT_EQ(result.error().kind, kind) << result.error().text();
        return result.error().text();
    }

    TempFolder folder_;
};

}  // namespace tv
