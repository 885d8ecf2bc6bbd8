// respack as a program: pack, list, extract and pack again; clear errors.
#include <gtest/gtest.h>

#include "d3d/graphics.h"
#include "d3d/resfile.h"
#include "platform/files.h"
#include "platform/images.h"
#include "testenv.h"

namespace {

// Writes a uniformly grey, opaque w by h PNG and returns its path; a failed save is marked but the
// test goes on.
std::string Png(const testenv::TempDir& dir, const char* file, int w, int h, uint8_t shade) {
    plat::Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {shade, shade, shade, 255});
    EXPECT_TRUE(plat::SavePng(img, dir / file));
    return dir / file;
}

testenv::RunResult Respack(const std::vector<std::string>& args, const std::string& cwd) {
    return testenv::Run(RESPACK_EXE, args, cwd, {});
}

TEST(Respack, PackListExtractAndPackAgainGiveTheSameFile) {
    testenv::TempDir dir;
    Png(dir, "CDU.png", 4, 3, 10);
    Png(dir, "Flaps101.png", 2, 2, 20);
    Png(dir, "third.png", 1, 1, 30);
    testenv::WriteFile(dir / "order.list", "Flaps101.png\tFlaps101.png\n");
    // The list's entries come first in the file, then the command-line pictures in order. A bare
    // file is named without ".png", and "name=file" gives the name.
    auto r = Respack({"pack", "out.dat", "--list", "order.list", "CDU.png", "My Name=third.png"},
                     dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;

    const std::string packed = testenv::ReadFile(dir / "out.dat");
    std::vector<d3d::ResRecord> recs;
    std::string error;
    ASSERT_TRUE(d3d::ParseResFile({reinterpret_cast<const uint8_t*>(packed.data()), packed.size()},
                                  recs, error));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].name, "Flaps101.png");
    EXPECT_EQ(recs[1].name, "CDU");
    EXPECT_EQ(recs[2].name, "My Name");
    // The record holds the PNG file's bytes unchanged.
    EXPECT_EQ(std::string(recs[1].image.begin(), recs[1].image.end()),
              testenv::ReadFile(dir / "CDU.png"));

    r = Respack({"list", "out.dat"}, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find("Flaps101.png"), std::string::npos);
    EXPECT_NE(r.out.find("CDU"), std::string::npos);
    EXPECT_NE(r.out.find("4x3"), std::string::npos);

    // Extract writes each picture as its name plus ".png" and also writes skin/order.list.
    r = Respack({"extract", "out.dat", "skin"}, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(testenv::ReadFile(dir / "skin/CDU.png"), testenv::ReadFile(dir / "CDU.png"));
    EXPECT_EQ(testenv::ReadFile(dir / "skin/My Name.png"), testenv::ReadFile(dir / "third.png"));
    // Packing from that list alone gives a byte-identical file, so the list keeps both the order
    // and the names.
    r = Respack({"pack", "again.dat", "--list", "skin/order.list"}, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(testenv::ReadFile(dir / "again.dat"), packed);
}

TEST(Respack, ClearErrors) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "text.png", "this is no picture");
    // 8193 is one past the 8192 limit.
    Png(dir, "wide.png", 8193, 1, 40);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"pack", "o.dat", "missing.png"}, 1, "cannot read missing.png"},
        {{"pack", "o.dat", "text.png"}, 1, "text.png is not a PNG file"},
        {{"pack", "o.dat", "wide.png"},
         1,
         "wide.png is 8193 x 1 pixels, more than 8192 x 8192, which the programs refuse"},
        {{"pack", "o.dat", "--list", "none.list"}, 1, "cannot read the list none.list"},
        {{"list", "text.png"}, 1, "text.png is damaged"},
        {{"list", "nothing.dat"}, 1, "cannot read nothing.dat"},
        {{"frobnicate"}, 2, "unknown command"},
        {{}, 2, "usage: respack"},
    };
    // Input and file errors exit with 1 and usage errors with 2, and every message goes to stderr.
    for (const auto& c : cases) {
        auto r = Respack(c.args, dir.path());
        EXPECT_EQ(r.exitStatus, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Holds only if o.dat is missing or empty: none of the failing packs left output behind.
    EXPECT_FALSE(testenv::ReadFile(dir / "o.dat").size() > 0);
    auto help = Respack({"--help"}, dir.path());
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("extract"), std::string::npos);
}

// "--help" or "-h" anywhere after a command prints usage to stdout with status 0.
TEST(Respack, HelpAfterAnyCommandWritesNoFile) {
    testenv::TempDir dir;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"pack", "--help"},
                                               {"pack", "-h"},
                                               {"pack", "out.dat", "--help"},
                                               {"list", "--help"},
                                               {"extract", "-h"}}) {
        auto r = Respack(args, dir.path());
        // Every case has at least two arguments, so args[1] exists.
        EXPECT_EQ(r.exitStatus, 0) << args[0] << " " << args[1];
        EXPECT_NE(r.out.find("usage: respack"), std::string::npos) << args[0] << " " << args[1];
    }
    // The empty directory shows that no help request created a file.
    EXPECT_TRUE(plat::ListDirectory(dir.path(), "*").empty());
    // An output name that looks like an option is refused.
    Png(dir, "a.png", 1, 1, 10);
    // "-o" is taken as the output name and refused as a usage error.
    auto r = Respack({"pack", "-o", "a.png"}, dir.path());
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find("\"-o\" is no name for the file to write"), std::string::npos) << r.err;
    EXPECT_FALSE(plat::FileExists(dir / "-o"));
}

TEST(Respack, AtMostAsManyPicturesAsTheProgramsLoad) {
    testenv::TempDir dir;
    Png(dir, "a.png", 1, 1, 10);
    std::vector<std::string> args = {"pack", "full.dat"};
    // Each picture reuses a.png under its own name, so one source file may be packed many times.
    for (int i = 0; i < d3d::kMaxPicturesPerFile; ++i)
        args.push_back("P" + std::to_string(i) + "=a.png");
    auto r = Respack(args, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::string full = testenv::ReadFile(dir / "full.dat");
    std::vector<d3d::ResRecord> recs;
    std::string error;
    ASSERT_TRUE(d3d::ParseResFile({reinterpret_cast<const uint8_t*>(full.data()), full.size()},
                                  recs, error));
    // kMaxPicturesPerFile is expected to be 219.
    EXPECT_EQ(recs.size(), 219u);

    args[1] = "over.dat";
    args.push_back("One=a.png");
    // One picture past the limit fails with status 1 and leaves no file.
    r = Respack(args, dir.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("220 pictures are too many: the programs load at most 219"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(plat::FileExists(dir / "over.dat"));
}

TEST(Respack, NamesTheListCannotCarryAreRefused) {
    testenv::TempDir dir;
    Png(dir, "a.png", 1, 1, 10);
    plat::MakeDirectories(dir / "sub");
    // A bell character in a list name.
    testenv::WriteFile(dir / "bell.list", "Be\x07ll\ta.png\n");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"pack", "o.dat", "Tab\tName=a.png"},
         "the name \"Tab\\x09Name\" of a.png (the command line) holds a tab, a new line"},
        {{"pack", "o.dat", "New\nLine=a.png"}, "the name \"New\\x0ALine\" of a.png"},
        {{"pack", "o.dat", "--list", "bell.list"},
         "the name \"Be\\x07ll\" of a.png (bell.list line 1) holds a tab, a new line"},
        {{"pack", "o.dat", "sub/"}, "the picture sub/ (the command line) has an empty name"},
    };
    for (const auto& c : cases) {
        auto r = Respack(c.args, dir.path());
        EXPECT_EQ(r.exitStatus, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Any of these refusals leaves no output file.
        EXPECT_FALSE(plat::FileExists(dir / "o.dat")) << c.message;
    }

    // A file made elsewhere with an empty name is not extracted into a list that cannot
    // be packed back.
    std::string file;
    const std::string png = testenv::ReadFile(dir / "a.png");
    // AppendResRecord builds the file directly, bypassing respack's name checks. The second
    // record, counted from 0 as record 1, gets an empty name.
    d3d::AppendResRecord(file, "Fine", {reinterpret_cast<const uint8_t*>(png.data()), png.size()});
    d3d::AppendResRecord(file, "", {reinterpret_cast<const uint8_t*>(png.data()), png.size()});
    testenv::WriteFile(dir / "odd.dat", file);
    auto r = Respack({"extract", "odd.dat", "out"}, dir.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("record 1 of odd.dat has an empty name, which order.list cannot hold"),
              std::string::npos)
        << r.err;
    // Extract refuses the file and writes no order.list.
    EXPECT_FALSE(plat::FileExists(dir / "out/order.list"));
}

}  // namespace
