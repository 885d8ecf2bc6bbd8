/*
 * Exercises the plat file helpers on real temporary directories: translating backslash names,
 * case-blind wildcard matching and listing, rename, delete, directory creation, size-capped reads
 * and the working directory. SafeReplaceFile and WriteWholeFile are checked on a full disk and
 * where a rename or create is refused. Case-blind lookup of a name's last component is tested
 * through ResolvePath and through the file functions that take a name. Tests that change
 * COCKPIT_ROOT or the working directory put them back at the end, since later tests in the process
 * see both.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testenv.h"

namespace {

// With COCKPIT_ROOT set, a name that starts with a backslash goes under that root and each
// backslash becomes a slash. A name without the leading backslash stays relative. With the
// variable unset, such a name starts at /.
TEST(Files, BackslashPathsStartAtTheDriveRoot) {
    ::setenv("COCKPIT_ROOT", "/tmp/drive", 1);
    EXPECT_EQ(plat::NativePath("\\OrbenaConfigs\\a.cfg"), "/tmp/drive/OrbenaConfigs/a.cfg");
    EXPECT_EQ(plat::NativePath("Flight Plans\\x.fpf"), "Flight Plans/x.fpf");
    ::unsetenv("COCKPIT_ROOT");
    EXPECT_EQ(plat::NativePath("\\Orbena\\x.log"), "/Orbena/x.log");
    // JoinPath keeps a single separator, so "dir/" plus "\name" gives "dir/name". An empty
    // directory leaves the name unchanged.
    EXPECT_EQ(plat::JoinPath("dir/", "\\name"), "dir/name");
    EXPECT_EQ(plat::JoinPath("", "name"), "name");
}

// * spans any run of characters, including none, and ? spans exactly one. The whole name must be
// used up, so "*a*b" fails on "xxaYYbzz" because "zz" is left over. "*" matches an empty name, and
// an empty pattern matches nothing else.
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

// Only the two .fpf names pass, whatever their case, and they come back in ascending order. A
// directory that does not exist gives an empty list.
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
    // FileExists is false for a directory.
    EXPECT_FALSE(plat::FileExists(dir / "x"));
    std::string text;
    testenv::WriteFile(dir / "big", std::string(100, 'q'));
    // The third argument is an inclusive size limit: the 100-byte file fails with 99 and is read
    // whole with 100.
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
    // Once the current directory is removed, the out-parameter form returns false and clears the
    // string it was given. The no-argument form returns "".
    ASSERT_EQ(::rmdir((dir / "gone").c_str()), 0);
    std::string gone = "stale";
    EXPECT_FALSE(plat::CurrentDirectory(gone));
    EXPECT_EQ(gone, "");
    EXPECT_EQ(plat::CurrentDirectory(), "");
    ASSERT_TRUE(plat::SetCurrentDirectory(before));
    EXPECT_EQ(plat::CurrentDirectory(), before);
}

// What the folder holds besides the full disk's filler: a temporary left behind shows.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& name : plat::ListDirectory(dir, "*"))
        if (name != ".filler") names.push_back(name);
    return names;
}

// The old content is longer than the new one, so a leftover tail would show. Mode 0640 must
// survive, and no temporary may remain beside the file.
TEST(SafeReplace, ReplacesTheWholeFileAndKeepsItsPermissions) {
    testenv::TempDir dir;
    const std::string path = dir / "waypoints.txt";
    testenv::WriteFile(path, "a much longer old content than the new one\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    std::string reason;
    ASSERT_TRUE(plat::SafeReplaceFile(path, "new\n", reason)) << reason;
    EXPECT_EQ(testenv::ReadFile(path), "new\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"waypoints.txt"});
    // A file that is not there yet is made; an empty content makes an empty file.
    ASSERT_TRUE(plat::SafeReplaceFile(dir / "fresh.txt", "", reason)) << reason;
    EXPECT_TRUE(plat::FileExists(dir / "fresh.txt"));
    EXPECT_EQ(testenv::ReadFile(dir / "fresh.txt"), "");
}

// Fill takes the remaining space, so the 20000-byte replacement fails. The reason carries the
// system's error text, and the old file is untouched.
TEST(SafeReplace, AFullDiskKeepsTheOldFileAndLeavesNoTemporary) {
    testenv::SmallDisk disk;
    if (!disk.ok()) GTEST_SKIP() << "no small file system to fill: " << disk.why();
    const std::string path = disk / "waypoints.txt";
    const std::string old = "HOME 47.449861 -122.309167\n";
    testenv::WriteFile(path, old);
    ASSERT_TRUE(disk.Fill());
    std::string reason;
    EXPECT_FALSE(plat::SafeReplaceFile(path, std::string(20000, 'x'), reason));
    EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
    EXPECT_EQ(testenv::ReadFile(path), old);
    EXPECT_EQ(Entries(disk.path()), std::vector<std::string>{"waypoints.txt"});

    // The checked write of a named temporary deletes what it could not finish.
    reason.clear();
    // The reason names the file, and the partly written file is removed.
    EXPECT_FALSE(plat::WriteWholeFile(disk / "ParmOut.txt", std::string(20000, 'y'), reason));
    EXPECT_NE(reason.find("ParmOut.txt"), std::string::npos) << reason;
    EXPECT_FALSE(plat::FileExists(disk / "ParmOut.txt"));

    disk.Unfill();
    ASSERT_TRUE(plat::WriteWholeFile(disk / "ParmOut.txt", "winx 1\n", reason)) << reason;
    EXPECT_EQ(testenv::ReadFile(disk / "ParmOut.txt"), "winx 1\n");
}

// Where the rename or the temporary is refused: an immutable file, a folder that takes
// no new entries.
TEST(SafeReplace, ARefusedRenameOrTemporaryKeepsTheOldFile) {
    testenv::TempDir dir;
    const std::string path = dir / "a.cfg";
    testenv::WriteFile(path, "old\n");
    std::string reason;
    {
        testenv::Immutable locked(path);
        if (!locked.ok()) GTEST_SKIP() << "no immutable files here: " << locked.why();
        // With the target immutable, the reason names the rename step and no temporary stays in
        // the folder.
        EXPECT_FALSE(plat::SafeReplaceFile(path, "new\n", reason));
        EXPECT_NE(reason.find("rename"), std::string::npos) << reason;
        EXPECT_EQ(testenv::ReadFile(path), "old\n");
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.cfg"});
    }
    {
        testenv::Immutable locked(dir.path());
        ASSERT_TRUE(locked.ok()) << locked.why();
        reason.clear();
        // A locked folder refuses the temporary itself, so the reason names the create step.
        EXPECT_FALSE(plat::SafeReplaceFile(path, "new\n", reason));
        EXPECT_NE(reason.find("create"), std::string::npos) << reason;
        EXPECT_EQ(testenv::ReadFile(path), "old\n");
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.cfg"});
    }
    reason.clear();
    EXPECT_FALSE(plat::RenameFile(dir / "missing", path, reason));
    EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
}

// Only the final component is matched case-blind against the directory's entries. An exact
// spelling wins; otherwise the first match in byte order is used. With no match the path comes
// back unchanged.
TEST(Files, ALastComponentIsFoundWithoutRegardToCase) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "MyPlan.fpf", "mixed");
    testenv::WriteFile(dir / "exact.txt", "lower");
    testenv::WriteFile(dir / "EXACT.TXT", "upper");
    ASSERT_TRUE(plat::MakeDirectories(dir / "Sub"));
    struct Case {
        std::string asked, found;
    } cases[] = {
        {dir / "MYPLAN.FPF", dir / "MyPlan.fpf"},  // a page's upper-case name
        {dir / "myplan.fpf", dir / "MyPlan.fpf"},
        {dir / "MyPlan.fpf", dir / "MyPlan.fpf"},
        {dir / "exact.txt", dir / "exact.txt"},  // the exact name wins over another case
        {dir / "EXACT.TXT", dir / "EXACT.TXT"},
        {dir / "Exact.Txt", dir / "EXACT.TXT"},  // of several, the first in byte order
        {dir / "SUB", dir / "Sub"},
        {dir / "missing.fpf", dir / "missing.fpf"},  // nothing found: unchanged
        {dir / "MyPlan.fp", dir / "MyPlan.fp"},      // the same letters, not a prefix
        {dir / "sub/x", dir / "sub/x"},              // only the last component
        {dir / "SUB/", dir / "SUB/"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::ResolvePath(c.asked), c.found) << c.asked;
}

// A relative name resolves in the current directory and keeps its own form, including a leading
// "./".
TEST(Files, RelativeNamesResolveInTheWorkingDirectory) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "NavUpdates.txt", "x");
    std::string before;
    ASSERT_TRUE(plat::CurrentDirectory(before));
    ASSERT_TRUE(plat::SetCurrentDirectory(dir.path()));
    EXPECT_EQ(plat::ResolvePath("NAVUPDATES.TXT"), "NavUpdates.txt");
    EXPECT_EQ(plat::ResolvePath("./navupdates.txt"), "./NavUpdates.txt");
    ASSERT_TRUE(plat::SetCurrentDirectory(before));
}

// A failed read leaves the text empty.
TEST(Files, FileFunctionsTakeADifferentlyCasedName) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "KDEN-KCOS.pln", "plan");
    std::string text;
    EXPECT_TRUE(plat::FileExists(dir / "KDEN-KCOS.PLN"));
    EXPECT_TRUE(plat::ReadWholeFile(dir / "kden-kcos.pln", text));
    EXPECT_EQ(text, "plan");
    EXPECT_FALSE(plat::FileExists(dir / "KDEN-KCOS.PLX"));
    EXPECT_FALSE(plat::ReadWholeFile(dir / "KDEN-KCOS.PLX", text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(plat::MakeDirectories(dir / "Flight Plans"));
    EXPECT_TRUE(plat::DirectoryExists(dir / "FLIGHT PLANS"));
    EXPECT_FALSE(plat::FileExists(dir / "FLIGHT PLANS"));

    // A rename onto a name that exists in another case replaces that file.
    testenv::WriteFile(dir / "new.tmp", "new");
    // The rename lands on the existing entry's spelling, so one .pln file remains, in its original
    // case, holding the new content.
    EXPECT_TRUE(plat::RenameFile(dir / "NEW.TMP", dir / "kden-kcos.pln"));
    EXPECT_EQ(plat::ListDirectory(dir.path(), "*.pln"), std::vector<std::string>{"KDEN-KCOS.pln"});
    EXPECT_EQ(testenv::ReadFile(dir / "KDEN-KCOS.pln"), "new");
    EXPECT_TRUE(plat::DeleteFile(dir / "Kden-Kcos.Pln"));
    EXPECT_FALSE(plat::FileExists(dir / "KDEN-KCOS.pln"));
    EXPECT_FALSE(plat::DeleteFile(dir / "Kden-Kcos.Pln"));
}

}  // namespace
