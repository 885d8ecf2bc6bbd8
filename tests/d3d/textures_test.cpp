// Texture resource files: the reader on good, empty, cut and lying files; loading into
// a context; look-up by name; the trace of a drawn sprite.
#include <unistd.h>

#include <cstring>

#include "d3dfixture.h"

namespace {

// Appends v as four bytes, lowest first: 3 gives 03 00 00 00.
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

TEST(ResFile, RecordsComeBackWithNamesValuesAndImages) {
    std::string file;
    // The four floats are translate x, translate y, size width and size height, and they come back
    // in that order.
    d3d::AppendResRecord(file, "One", Bytes("abc"), 1.5f, -2.0f, 3.0f, 4.0f);
    // A record with an empty name and an empty image, written without floats.
    d3d::AppendResRecord(file, "", Bytes(""));
    // A 60-character name, which comes back as 49 characters.
    d3d::AppendResRecord(file, std::string(60, 'n'), Bytes("xy"));
    std::vector<d3d::ResRecord> recs;
    std::string error;
    ASSERT_TRUE(d3d::ParseResFile(Bytes(file), recs, error)) << error;
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].name, "One");
    EXPECT_EQ(recs[0].translateX, 1.5f);
    EXPECT_EQ(recs[0].translateY, -2.0f);
    EXPECT_EQ(recs[0].sizeWidth, 3.0f);
    EXPECT_EQ(recs[0].sizeHeight, 4.0f);
    EXPECT_EQ(std::string(recs[0].image.begin(), recs[0].image.end()), "abc");
    EXPECT_EQ(recs[1].name, "");
    EXPECT_EQ(recs[1].sizeWidth, 1.0f);  // the defaults of files made for these programs
    EXPECT_EQ(recs[2].name, std::string(49, 'n'));
    // The first record's bytes, as laid out: length with the zero, name, 4 floats, length.
    EXPECT_EQ(file.substr(0, 8), std::string("\x04\0\0\0One\0", 8));
    // Offset 24 = 4 (length) + 4 ("One" and its zero) + 16 (four floats); the image length sits
    // there, 3 for "abc".
    EXPECT_EQ(file.substr(24, 4), std::string("\x03\0\0\0", 4));
}

TEST(ResFile, EmptyAndDamagedFiles) {
    std::vector<d3d::ResRecord> recs;
    std::string error;
    // No bytes at all is a valid, empty file.
    EXPECT_TRUE(d3d::ParseResFile({}, recs, error));
    EXPECT_TRUE(recs.empty());

    std::string good;
    d3d::AppendResRecord(good, "Pic", Bytes("12345678"));
    // Three bytes after a record, too few for another length field, end the file. The 12-byte cut
    // stops inside the floats that follow the length and "Pic" with its zero. The last two cases
    // give lengths of 0x7fffffff and 0x80000000 bytes with only a few bytes present.
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        size_t records;
    } cases[] = {
        {"three stray bytes end the file", good + std::string("\x01\x02\x03", 3), true, 1},
        {"image cut short", good.substr(0, good.size() - 1), false, 0},
        {"fixed fields cut short", good.substr(0, 12), false, 0},
        {"name runs past the end", std::string("\xff\xff\xff\x7f", 4) + "ab", false, 0},
        {"image length lies", good.substr(0, 24) + std::string("\0\0\0\x80", 4) + "data", false, 0},
    };
    // Every case is read into the same recs, and its size is checked only where the read succeeds.
    for (const auto& c : cases) {
        EXPECT_EQ(d3d::ParseResFile(Bytes(c.bytes), recs, error), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(recs.size(), c.records) << c.what;
        }
    }
    // A name without its terminating zero is taken up to its length.
    std::string raw;
    // A record built by hand: length 3 with no zero after ABC, then five zero words for the four
    // floats and an image length of 0.
    PutU32(raw, 3);
    raw += "ABC";
    for (int i = 0; i < 5; ++i) PutU32(raw, 0);
    ASSERT_TRUE(d3d::ParseResFile(Bytes(raw), recs, error));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].name, "ABC");
}

class Textures : public D3dTest {};

// The pack holds CDU twice; FindTexture gives the first, index 0, and finds lower-case cdu only at
// index 3.
TEST_F(Textures, LoadsInFileOrderAndFindsTheFirstOfAName) {
    ASSERT_TRUE(Open(100, 100));
    ASSERT_TRUE(Load(PackOf({"CDU", "Font", "CDU", "cdu"})));
    EXPECT_EQ(d3d::Context(win_.context)->textureCount, 4);
    EXPECT_EQ(d3d::FindTexture(win_.context, "CDU"), 0);
    EXPECT_EQ(d3d::FindTexture(win_.context, "cdu"), 3);  // case matters
    EXPECT_EQ(d3d::FindTexture(win_.context, "Missing"), -1);
    EXPECT_NE(Log().find("4 Textures loaded\n"), std::string::npos);
    // The fixture's Load reads test.dat in dir_, as this log line shows.
    EXPECT_NE(Log().find("ReadResFile() - " + (dir_ / "test.dat") + "\n"), std::string::npos);
}

TEST_F(Textures, EmptyFileLoadsNothingAndSucceeds) {
    ASSERT_TRUE(Open(100, 100));
    EXPECT_TRUE(Load(""));
    EXPECT_EQ(d3d::Context(win_.context)->textureCount, 0);
    EXPECT_NE(Log().find("0 Textures loaded\n"), std::string::npos);
    // No temp.png is left in dir_ after an empty file is loaded.
    EXPECT_FALSE(plat::FileExists(dir_ / "temp.png"));
}

TEST_F(Textures, RefusalsKeepWhatWasLoaded) {
    ASSERT_TRUE(Open(100, 100));
    // A record that is no picture: false at once, the one before stays.
    std::string file = PackOf({"Good"});
    d3d::AppendResRecord(file, "Bad", Bytes("not a picture"));
    d3d::AppendResRecord(file, "After", Bytes("x"));
    EXPECT_FALSE(Load(file));
    EXPECT_EQ(d3d::Context(win_.context)->textureCount, 1);
    EXPECT_EQ(d3d::FindTexture(win_.context, "Good"), 0);
    EXPECT_NE(Log().find("ReadResFile() - picture 1 \"Bad\" of " + dir_ / "test.dat" +
                         " not loaded: not decoded: "),
              std::string::npos)
        << Log();
    // A cut file.
    std::string cut = PackOf({"A", "B"});
    // With five bytes cut from the end, the count stays at the one texture loaded before.
    EXPECT_FALSE(Load(cut.substr(0, cut.size() - 5)));
    EXPECT_EQ(d3d::Context(win_.context)->textureCount, 1);
}

// A picture larger than any display is refused from its header, before it is decoded,
// with the reason in the log; the longest side taken is 8192 pixels.
TEST_F(Textures, APictureLargerThanAnyDisplayIsRefusedWithItsReason) {
    ASSERT_TRUE(Open(100, 100));
    const struct {
        int w, h;
        bool loads;
    } cases[] = {{8192, 1, true}, {8193, 1, false}, {1, 8193, false}};
    // The limit is 8192 on each side: 8192 x 1 loads, and 8193 on either side is refused.
    for (const auto& c : cases) {
        std::string file = PackOf({"Small"});
        d3d::AppendResRecord(file, "Large", Bytes(SolidPng(c.w, c.h, 9, 9, 9)));
        EXPECT_EQ(Load(file), c.loads) << c.w << " x " << c.h;
        // The small picture ahead of it loads in every case, so the count is 2 or 1.
        EXPECT_EQ(d3d::Context(win_.context)->textureCount, c.loads ? 2 : 1);
        const std::string reason = "ReadResFile() - picture 1 \"Large\" of " + dir_ / "test.dat" +
                                   " not loaded: " + std::to_string(c.w) + " x " +
                                   std::to_string(c.h) + " pixels, more than 8192 x 8192\n";
        // The reason line is in the log exactly when the picture was refused.
        EXPECT_EQ(Log().find(reason) != std::string::npos, !c.loads) << Log();
    }
}

TEST_F(Textures, MissingFileShowsTwoNotes) {
    ASSERT_TRUE(Open(100, 100));
    EXPECT_FALSE(d3d::ReadResFile(win_.context, win_, "Nowhere.dat"));
    // The fixture collects message boxes in boxes_: first the working directory, then the file
    // that could not be opened.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0], "Note!|PWD: " + plat::CurrentDirectory());
    EXPECT_EQ(boxes_[1], "Note!|Unable to open resource file: Nowhere.dat");
}

TEST_F(Textures, AnUnreadableWorkingDirectoryIsLogged) {
    ASSERT_TRUE(Open(100, 100));
    testenv::WriteFile(dir_ / "pack.dat", PackOf({"A"}));
    EXPECT_TRUE(d3d::ReadResFile(win_.context, win_, dir_ / "pack.dat"));
    // A good load logs the working directory after the arrow.
    EXPECT_NE(Log().find("Read ResFile -> " + dir_.path() + "\n"), std::string::npos);
    // Working in a folder that was removed: the log says so instead of a path.
    ASSERT_TRUE(plat::MakeDirectories(dir_ / "gone"));
    ASSERT_TRUE(plat::SetCurrentDirectory(dir_ / "gone"));
    // Removing the folder while it is current makes the working-directory query fail.
    ASSERT_EQ(::rmdir((dir_ / "gone").c_str()), 0);
    const bool loaded = d3d::ReadResFile(win_.context, win_, dir_ / "pack.dat");
    // The directory is restored before any check, so a failing assertion cannot leave later tests
    // in a removed folder.
    ASSERT_TRUE(plat::SetCurrentDirectory(dir_.path()));
    EXPECT_TRUE(loaded);
    const std::string log = Log();
    // The getcwd error is logged and the load still succeeds; the ReadResFile line must follow the
    // error, and no empty path may be logged after the arrow.
    const size_t error = log.find("  _getcwd() error\n");
    EXPECT_NE(error, std::string::npos) << log;
    EXPECT_NE(log.find("ReadResFile() - " + dir_ / "pack.dat", error), std::string::npos) << log;
    EXPECT_EQ(log.find("Read ResFile -> \n"), std::string::npos);
}

TEST_F(Textures, AtMost219Pictures) {
    ASSERT_TRUE(Open(100, 100));
    std::vector<std::string> names;
    // 219 pictures, T0 to T218, load; a 220th makes the load fail with its log line.
    for (int i = 0; i < 219; ++i) names.push_back("T" + std::to_string(i));
    EXPECT_TRUE(Load(PackOf(names)));
    names.push_back("One too many");
    EXPECT_FALSE(Load(PackOf(names)));
    EXPECT_NE(Log().find("Max textures exceeded\n"), std::string::npos);
}

TEST_F(Textures, NoDeviceNoLoad) {
    d3d::DisplayWindow none;
    // Context -1 and context 2, which no window opened in this test, both give false with the
    // null-device line.
    EXPECT_FALSE(d3d::ReadResFile(-1, none, "x.dat"));
    EXPECT_FALSE(d3d::ReadResFile(2, none, "x.dat"));
    EXPECT_NE(Log().find("ReadResFile() - pD3DDevice is NULL\n"), std::string::npos);
}

TEST_F(Textures, TraceNamesTheSpriteItsPlaceAndTextureWindow) {
    ASSERT_TRUE(Open(200, 100));
    ASSERT_TRUE(Load(PackOf({"Bezel", "Light"})));
    // Tracing starts before the frame, so the trace holds what is drawn from here on.
    StartTrace();
    d3d::ClearFrame(win_.context);
    d3d::BeginSpriteFrame(win_.context);
    d3d::ResetWorld();
    d3d::ScaleWorld(20, 10);
    d3d::TranslateWorld(50, 40, 0.1f);
    // A texture window of texture 1, Light: u 0.72, v 0.21, width 0.19, height 0.06.
    d3d::SetTextureWindow(win_.context, 1, 0.72f, 0.21f, 0.19f, 0.06f);
    d3d::DrawTexture(win_.context, 1);
    d3d::DrawTexture(win_.context, 7);  // no such texture: nothing
    d3d::EndSpriteFrame(win_.context);
    // PresentFrame closes the frame, so the trace then has one finished frame, numbered 1, and
    // nothing left open.
    d3d::PresentFrame(win_.context);
    const drawtrace::Trace trace = ReadDrawTrace();
    EXPECT_EQ(trace.badLines, 0);
    EXPECT_TRUE(trace.open.sprites.empty() && trace.open.texts.empty());
    ASSERT_EQ(trace.frames.size(), 1u);
    const drawtrace::Frame& f = trace.frames[0];
    EXPECT_EQ(f.number, 1u);
    EXPECT_EQ(f.window, "D3dTest");
    EXPECT_TRUE(f.texts.empty());
    ASSERT_EQ(f.sprites.size(), 1u);
    const drawtrace::Sprite& s = f.sprites[0];
    EXPECT_EQ(s.name, "Light");
    // The place and size in the trace are the translation (50, 40) and the scale (20, 10) set
    // above.
    EXPECT_EQ(s.x, 50.0);
    EXPECT_EQ(s.y, 40.0);
    EXPECT_EQ(s.width, 20.0);
    EXPECT_EQ(s.height, 10.0);
    // Exact equality with the double 0.72 and the rest holds only if the trace gives back these
    // decimals, because the float 0.72f widened to double differs from 0.72.
    EXPECT_EQ(s.u, 0.72);
    EXPECT_EQ(s.v, 0.21);
    EXPECT_EQ(s.textureWidth, 0.19);
    EXPECT_EQ(s.textureHeight, 0.06);
}

}  // namespace
