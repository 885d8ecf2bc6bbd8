#include "platform/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "testenv.h"

namespace {

TEST(Files, BackslashPathsStartAtTheDriveRoot) {
    ::setenv("COCKPIT_ROOT", "/tmp/drive", 1);
    EXPECT_EQ(plat::NativePath("\\OrbenaConfigs\\a.cfg"), "/tmp/drive/OrbenaConfigs/a.cfg");
    EXPECT_EQ(plat::NativePath("Flight Plans\\x.fpf"), "Flight Plans/x.fpf");
    ::unsetenv("COCKPIT_ROOT");
    EXPECT_EQ(plat::NativePath("\\Orbena\\x.log"), "/Orbena/x.log");
    EXPECT_EQ(plat::JoinPath("dir/", "\\name"), "dir/name");
    EXPECT_EQ(plat::JoinPath("", "name"), "name");
}

TEST(Files, WildcardsMatchWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.cfg", "HlxMapsLeft.CFG", true},
        {"*.cfg", "a.cfgx", false},
        {"?.pln", "a.pln", true},
        {"?.pln", "ab.pln", false},
        {"*a*b*", "xxaYYbzz", true},
        {"*a*b", "xxaYYbzz", false},
        {"*", "", true},
        {"", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Files, ListingFiltersAndSorts) {
    testenv::TempDir dir;
    for (const char* name : {"b.fpf", "a.FPF", "c.txt"}) testenv::WriteFile(dir / name, "x");
    auto names = plat::ListDirectory(dir.path(), "*.fpf");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "a.FPF");
    EXPECT_EQ(names[1], "b.fpf");
    EXPECT_TRUE(plat::ListDirectory(dir / "missing", "*").empty());
}

TEST(Files, RenameDeleteAndDirectories) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "a", "1");
    EXPECT_TRUE(plat::RenameFile(dir / "a", dir / "b"));
    EXPECT_FALSE(plat::FileExists(dir / "a"));
    EXPECT_TRUE(plat::FileExists(dir / "b"));
    EXPECT_TRUE(plat::DeleteFile(dir / "b"));
    EXPECT_FALSE(plat::DeleteFile(dir / "b"));
    EXPECT_TRUE(plat::MakeDirectories(dir / "x/y/z"));
    EXPECT_TRUE(plat::DirectoryExists(dir / "x/y/z"));
    EXPECT_FALSE(plat::FileExists(dir / "x"));
    std::string text;
    testenv::WriteFile(dir / "big", std::string(100, 'q'));
    EXPECT_FALSE(plat::ReadWholeFile(dir / "big", text, 99));
    EXPECT_TRUE(plat::ReadWholeFile(dir / "big", text, 100));
    EXPECT_EQ(text.size(), 100u);
}

TEST(Files, AWorkingDirectoryThatWasRemovedCannotBeRead) {
    testenv::TempDir dir;
    std::string before;
    ASSERT_TRUE(plat::CurrentDirectory(before));
    ASSERT_TRUE(plat::MakeDirectories(dir / "gone"));
    ASSERT_TRUE(plat::SetCurrentDirectory(dir / "gone"));
    std::string here;
    EXPECT_TRUE(plat::CurrentDirectory(here));
    EXPECT_EQ(here, dir / "gone");
    ASSERT_EQ(::rmdir((dir / "gone").c_str()), 0);
    std::string gone = "stale";
    EXPECT_FALSE(plat::CurrentDirectory(gone));
    EXPECT_EQ(gone, "");
    EXPECT_EQ(plat::CurrentDirectory(), "");
    ASSERT_TRUE(plat::SetCurrentDirectory(before));
    EXPECT_EQ(plat::CurrentDirectory(), before);
}

}  // namespace
