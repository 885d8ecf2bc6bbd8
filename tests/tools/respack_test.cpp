// respack as a program: pack, list, extract and pack again; clear errors.
#include <gtest/gtest.h>

#include "d3d/resfile.h"
#include "platform/images.h"
#include "testenv.h"

namespace {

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
    EXPECT_EQ(std::string(recs[1].image.begin(), recs[1].image.end()),
              testenv::ReadFile(dir / "CDU.png"));

    r = Respack({"list", "out.dat"}, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find("Flaps101.png"), std::string::npos);
    EXPECT_NE(r.out.find("CDU"), std::string::npos);
    EXPECT_NE(r.out.find("4x3"), std::string::npos);

    r = Respack({"extract", "out.dat", "skin"}, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(testenv::ReadFile(dir / "skin/CDU.png"), testenv::ReadFile(dir / "CDU.png"));
    EXPECT_EQ(testenv::ReadFile(dir / "skin/My Name.png"), testenv::ReadFile(dir / "third.png"));
    r = Respack({"pack", "again.dat", "--list", "skin/order.list"}, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(testenv::ReadFile(dir / "again.dat"), packed);
}

TEST(Respack, ClearErrors) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "text.png", "this is no picture");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"pack", "o.dat", "missing.png"}, 1, "cannot read missing.png"},
        {{"pack", "o.dat", "text.png"}, 1, "text.png is not a PNG file"},
        {{"pack", "o.dat", "--list", "none.list"}, 1, "cannot read the list none.list"},
        {{"list", "text.png"}, 1, "text.png is damaged"},
        {{"list", "nothing.dat"}, 1, "cannot read nothing.dat"},
        {{"frobnicate"}, 2, "unknown command"},
        {{}, 2, "usage: respack"},
    };
    for (const auto& c : cases) {
        auto r = Respack(c.args, dir.path());
        EXPECT_EQ(r.exitStatus, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(testenv::ReadFile(dir / "o.dat").size() > 0);
    auto help = Respack({"--help"}, dir.path());
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("extract"), std::string::npos);
}

}  // namespace
