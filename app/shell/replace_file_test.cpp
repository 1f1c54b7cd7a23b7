#include "app/shell/replace_file.h"

#include <gtest/gtest.h>

#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

TEST(ReplaceFile, ErrorsNameTheCause) {
    TempFolder folder;
    ASSERT_TRUE(replace_file(folder.path() / "a.json", "{}"));
    EXPECT_EQ(read_file(folder.path() / "a.json"), "{}");

    std::filesystem::create_directory(folder.path() / "dir");
    EXPECT_EQ(replace_file(folder.path() / "dir", "{}").error(),
              AppError::io("不是普通文件: " + (folder.path() / "dir").string()));
    EXPECT_EQ(replace_file(folder.path() / "missing" / "a.json", "{}").error(),
              AppError::io("No such file or directory (os error 2)"));
}

}  // namespace
}  // namespace tv
