#include "Platform/CFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zul {

TEST(CFolders, testsAndCreatesFoldersWithSixteenBitNames)
{
    std::filesystem::path root = std::filesystem::temp_directory_path() / "zul-platform-folders";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    std::ofstream(root / "plain-file") << "x";
    std::u16string base = root.generic_u16string();
    std::filesystem::path before = std::filesystem::current_path();

    EXPECT_TRUE(CFolders::exists(base.c_str()));
    EXPECT_FALSE(CFolders::exists((base + u"/plain-file").c_str()));
    EXPECT_FALSE(CFolders::exists((base + u"/missing").c_str()));

    std::u16string named = base + u"/caf\u00E9-\u20AC";
    EXPECT_TRUE(CFolders::create(named.c_str()));
    EXPECT_TRUE(CFolders::exists(named.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(named)));
    // Backslashes separate too.
    std::u16string backslashed = named;
    backslashed[base.size()] = u'\\';
    EXPECT_TRUE(CFolders::exists(backslashed.c_str()));

    EXPECT_FALSE(CFolders::create(named.c_str())); // already there
    EXPECT_FALSE(CFolders::create((base + u"/no/parent").c_str()));
    EXPECT_EQ(std::filesystem::current_path(), before);
    std::filesystem::remove_all(root);
}

} // namespace zul
