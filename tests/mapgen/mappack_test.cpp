// The map pack codec: what is written reads back, and no damaged pack reads as usable.
#include "chart/mappack.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/images.h"
#include "runtime/fixedtext.h"
#include "testenv.h"

namespace {

std::vector<uint8_t> Jpeg(int w, int h) {
    plat::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 128);
    std::vector<uint8_t> out;
    EXPECT_TRUE(plat::EncodeJpeg(img, 80, out));
    return out;
}

// Two tiles side by side over one degree of longitude and half a degree of latitude.
chart::MapPack SmallPack() {
    chart::MapPack p;
    chart::SetMapName(p.header, "M05TEST");
    p.header.north = 40.0;
    p.header.south = 39.5;
    p.header.west = -105.0;
    p.header.east = -104.0;
    p.tiles = {{40.0, 39.5, -105.0, -104.5}, {40.0, 39.5, -104.5, -104.0}};
    p.picture = Jpeg(512, 256);
    return p;
}

std::vector<uint8_t> SmallPackBytes() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(chart::EncodeMapPack(SmallPack(), bytes));
    return bytes;
}

template <typename T>
void Put(std::vector<uint8_t>& b, size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}

// Offsets in the small pack (two tiles).
constexpr size_t kTable = chart::kPackHeaderSize;
constexpr size_t kLength = kTable + 2 * chart::kTileRecordSize;
constexpr size_t kPicture = kLength + 4;

// The bytes of a pack like the small one with another picture.
std::vector<uint8_t> WithPicture(const std::vector<uint8_t>& picture, int32_t tiles = 1) {
    chart::MapPack p = SmallPack();
    p.tiles.resize(static_cast<size_t>(tiles), p.tiles[0]);
    std::vector<uint8_t> b(kTable + p.tiles.size() * chart::kTileRecordSize + 4 + picture.size());
    rt::ByteWriter w(b);
    p.header.tileCount = tiles;
    chart::kPackHeaderLayout(w, p.header);
    for (const auto& t : p.tiles) chart::kTileLayout(w, t);
    w.Field(static_cast<uint32_t>(picture.size()));
    w.Put(picture);
    EXPECT_TRUE(w.Ok());
    return b;
}

// A JPEG start and frame header that name a size, and nothing after them.
std::vector<uint8_t> JpegHeader(uint16_t w, uint16_t h) {
    return {0xff,
            0xd8,
            0xff,
            0xc0,
            0x00,
            0x11,
            0x08,
            static_cast<uint8_t>(h >> 8),
            static_cast<uint8_t>(h),
            static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(w),
            0x03};
}

// Writes the small pack, then reads the raw bytes at fixed offsets without the codec, then reads
// them back through both the full reader and the header reader, so that a layout change shows up
// even if the writer and reader change together.
TEST(MapPack, WrittenPackReadsBackFieldByField) {
    const chart::MapPack in = SmallPack();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(chart::EncodeMapPack(in, bytes));
    // The pack is the header, two tile records, a 4-byte picture length and the picture, with no
    // padding between them.
    ASSERT_EQ(bytes.size(), kPicture + in.picture.size());
    // The documented offsets, read without the codec.
    int32_t version = 0, tiles = 0;
    uint32_t length = 0;
    double west = 0, secondTileWest = 0;
    // The header offsets as these reads use them: version at 0, tile count at 12, the name from
    // 16, then north, south, west and east as doubles at 116, 124, 132 and 140.
    std::memcpy(&version, bytes.data() + 0, 4);
    std::memcpy(&tiles, bytes.data() + 12, 4);
    std::memcpy(&west, bytes.data() + 132, 8);
    // The second tile record starts at kTable + 32, and west is its third double, at 16.
    std::memcpy(&secondTileWest, bytes.data() + kTable + 32 + 16, 8);
    std::memcpy(&length, bytes.data() + kLength, 4);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(tiles, 2);
    // Building the string from a char pointer reads up to the first NUL, so this also checks that
    // the stored name is terminated and carries ".jpg".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 16)), "M05TEST.jpg");
    EXPECT_EQ(west, -105.0);
    EXPECT_EQ(secondTileWest, -104.5);
    EXPECT_EQ(length, in.picture.size());
    EXPECT_EQ(bytes[kPicture], 0xff);

    chart::MapPack out;
    ASSERT_EQ(chart::ReadMapPack(bytes, out), chart::PackStatus::kOk);
    EXPECT_EQ(out.header.version, 1);
    EXPECT_EQ(out.header.tileCount, 2);
    EXPECT_EQ(chart::MapNameStem(out.header), "M05TEST");
    EXPECT_EQ(out.header.north, 40.0);
    EXPECT_EQ(out.header.south, 39.5);
    EXPECT_EQ(out.header.east, -104.0);
    ASSERT_EQ(out.tiles.size(), 2u);
    EXPECT_EQ(out.tiles[1].west, -104.5);
    EXPECT_EQ(out.tiles[1].east, -104.0);
    EXPECT_EQ(out.picture, in.picture);
    // The reader fills in the picture's size from the JPEG itself, 512 x 256 here.
    EXPECT_EQ(out.pictureWidth, 512);
    EXPECT_EQ(out.pictureHeight, 256);
    plat::Image img;
    // The stored picture must still decode with the general image decoder, not only with the
    // codec's own size check.
    ASSERT_TRUE(plat::DecodeImage(out.picture, img));
    EXPECT_EQ(img.width, 512);

    chart::PackHeader header;
    // The header reader also accepts a whole pack, not only a cut one.
    ASSERT_EQ(chart::ReadPackHeader(bytes, header), chart::PackStatus::kOk);
    EXPECT_EQ(header.tileCount, 2);
    EXPECT_EQ(header.west, -105.0);
}

TEST(MapPack, FilesReadWholeOrHeaderOnly) {
    testenv::TempDir dir;
    const auto bytes = SmallPackBytes();
    testenv::WriteFile(dir / "M05TEST.mpak", std::string(bytes.begin(), bytes.end()));
    chart::MapPack pack;
    // The file readers go through a real file in a temporary directory, as the game would.
    EXPECT_EQ(chart::ReadMapPackFile(dir / "M05TEST.mpak", pack), chart::PackStatus::kOk);
    EXPECT_EQ(pack.tiles.size(), 2u);
    chart::PackHeader header;
    EXPECT_EQ(chart::ReadPackHeaderFile(dir / "M05TEST.mpak", header), chart::PackStatus::kOk);
    EXPECT_EQ(chart::MapNameStem(header), "M05TEST");
    // A name in another letter case is found, as every file of the programs is.
    EXPECT_EQ(chart::ReadPackHeaderFile(dir / "m05test.MPAK", header), chart::PackStatus::kOk);
    EXPECT_EQ(chart::ReadMapPackFile(dir / "none.mpak", pack), chart::PackStatus::kCannotOpen);
    // The pack was filled by the successful read above, so this shows that a failed open clears
    // it.
    EXPECT_TRUE(pack.tiles.empty());
    EXPECT_EQ(chart::ReadPackHeaderFile(dir / "none.mpak", header), chart::PackStatus::kCannotOpen);
    // The header reader needs the header only; a file of its 147 bytes is short.
    testenv::WriteFile(dir / "cut.mpak", std::string(bytes.begin(), bytes.begin() + kTable));
    // Exactly kTable bytes are enough for the header reader; one byte fewer below gives
    // kShortHeader.
    EXPECT_EQ(chart::ReadPackHeaderFile(dir / "cut.mpak", header), chart::PackStatus::kOk);
    testenv::WriteFile(dir / "cut.mpak", std::string(bytes.begin(), bytes.begin() + kTable - 1));
    EXPECT_EQ(chart::ReadPackHeaderFile(dir / "cut.mpak", header), chart::PackStatus::kShortHeader);
}

TEST(MapPack, DamagedPacksAreRefusedWithTheirStatus) {
    using S = chart::PackStatus;
    const auto good = SmallPackBytes();
    // The size of the encoded JPEG, which the length cases below need.
    const size_t pictureSize = good.size() - kPicture;
    // Makes a pack cut to its first n bytes.
    const auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    // Copies the good bytes and lets f overwrite some of them in place with Put.
    const auto changed = [&](std::function<void(std::vector<uint8_t>&)> f) {
        auto b = good;
        f(b);
        return b;
    };
    // The expected statuses also fix the order of the checks. A count of 1000 gives
    // kShortTileTable but 1025 gives kBadTileCount, so the limit of 1024 tiles is tested before
    // the table's length. INT_MIN and INT_MAX must be refused without arithmetic on them
    // overflowing. Map edges that are NaN or infinite, a south above north, or an east west of
    // west all give kBadEdges.
    const struct {
        // Names the case in a failure message.
        const char* what;
        // The tile cases set one edge of a tile equal to the opposite one, or past it, or to NaN;
        // each gives kBadTile. The pictures that are not JPEGs, and the JPEG of 9000 x 9000, give
        // kBadPicture.
        std::vector<uint8_t> bytes;
        // Pictures below one tile's size give kPictureTooSmall, and more tiles than the picture
        // holds give kTilesOutsidePicture. Both follow from each tile being a 256 x 256 cell of
        // the picture.
        S status;
    } cases[] = {
        {"nothing", {}, S::kShortHeader},
        {"header less one byte", cut(kTable - 1), S::kShortHeader},
        {"version 2", changed([](auto& b) { Put<int32_t>(b, 0, 2); }), S::kBadVersion},
        {"version 0", changed([](auto& b) { Put<int32_t>(b, 0, 0); }), S::kBadVersion},
        {"no tiles", changed([](auto& b) { Put<int32_t>(b, 12, 0); }), S::kBadTileCount},
        {"negative tile count", changed([](auto& b) { Put<int32_t>(b, 12, -1); }),
         S::kBadTileCount},
        {"most negative tile count", changed([](auto& b) { Put<int32_t>(b, 12, INT_MIN); }),
         S::kBadTileCount},
        {"1025 tiles", changed([](auto& b) { Put<int32_t>(b, 12, 1025); }), S::kBadTileCount},
        {"huge tile count", changed([](auto& b) { Put<int32_t>(b, 12, INT_MAX); }),
         S::kBadTileCount},
        {"more tiles than the file holds", changed([](auto& b) { Put<int32_t>(b, 12, 1000); }),
         S::kShortTileTable},
        {"map north not a number", changed([](auto& b) { Put<double>(b, 116, NAN); }),
         S::kBadEdges},
        {"map east infinite", changed([](auto& b) { Put<double>(b, 140, INFINITY); }),
         S::kBadEdges},
        {"map south above north", changed([](auto& b) { Put<double>(b, 124, 41.0); }),
         S::kBadEdges},
        {"map east of west", changed([](auto& b) { Put<double>(b, 140, -106.0); }), S::kBadEdges},
        {"only the header", cut(kTable), S::kShortTileTable},
        {"half the tile table", cut(kTable + 40), S::kShortTileTable},
        {"tile without height", changed([](auto& b) { Put<double>(b, kTable + 8, 40.0); }),
         S::kBadTile},
        {"tile without width", changed([](auto& b) { Put<double>(b, kTable + 32 + 24, -104.5); }),
         S::kBadTile},
        {"tile upside down", changed([](auto& b) { Put<double>(b, kTable + 8, 40.5); }),
         S::kBadTile},
        {"tile edge not a number", changed([](auto& b) { Put<double>(b, kTable + 32 + 16, NAN); }),
         S::kBadTile},
        {"no picture length", cut(kLength), S::kShortPictureLength},
        {"half a picture length", cut(kLength + 2), S::kShortPictureLength},
        {"picture cut", cut(kPicture + pictureSize / 2), S::kShortPicture},
        {"picture length one too long", changed([&](auto& b) {
             // The length claims one byte past the end of the file.
             Put<uint32_t>(b, kLength, static_cast<uint32_t>(pictureSize + 1));
         }),
         S::kShortPicture},
        {"largest picture length", changed([](auto& b) { Put<uint32_t>(b, kLength, UINT32_MAX); }),
         S::kShortPicture},
        {"empty picture", changed([](auto& b) {
             // A zero length with nothing after it keeps the pack consistent, so the only fault is
             // the empty picture.
             Put<uint32_t>(b, kLength, 0);
             b.resize(kPicture);
         }),
         S::kBadPicture},
        {"picture not a JPEG", changed([](auto& b) { b[kPicture] = 'P'; }), S::kBadPicture},
        {"PNG picture", WithPicture({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                     'I',  'H', 'D', 'R', 0,    0,    1,    0,    0, 0, 1, 0}),
         S::kBadPicture},
        {"JPEG larger than the decoder takes", WithPicture(JpegHeader(9000, 9000)), S::kBadPicture},
        {"JPEG narrower than a tile", WithPicture(Jpeg(255, 256)), S::kPictureTooSmall},
        {"JPEG lower than a tile", WithPicture(Jpeg(512, 100)), S::kPictureTooSmall},
        {"JPEG of no pixels", WithPicture(JpegHeader(0, 0)), S::kPictureTooSmall},
        {"two tiles on a picture of one", WithPicture(Jpeg(256, 256), 2), S::kTilesOutsidePicture},
        {"five tiles on a picture of four", WithPicture(JpegHeader(512, 512), 5),
         S::kTilesOutsidePicture},
    };
    for (const auto& c : cases) {
        chart::MapPack pack;
        // The output starts with three tiles, so the checks below prove that the reader clears
        // what it did not fill.
        pack.tiles.resize(3);
        // The second ReadMapPack call only supplies the status text for the failure message.
        EXPECT_EQ(chart::ReadMapPack(c.bytes, pack), c.status)
            << c.what << ": " << chart::PackStatusText(chart::ReadMapPack(c.bytes, pack));
        // Nothing of a refused pack is left for a caller to use.
        EXPECT_TRUE(pack.tiles.empty()) << c.what;
        EXPECT_TRUE(pack.picture.empty()) << c.what;
        EXPECT_EQ(pack.pictureWidth, 0) << c.what;
    }
    // The header reader sees the header's faults and nothing beyond it.
    chart::PackHeader header;
    // The same header-only bytes give kShortTileTable to the full reader, but kOk to the header
    // reader.
    EXPECT_EQ(chart::ReadPackHeader(cut(kTable), header), S::kOk);
    EXPECT_EQ(chart::ReadPackHeader(changed([](auto& b) { Put<int32_t>(b, 0, 2); }), header),
              S::kBadVersion);
    EXPECT_EQ(header.version, 2);  // kept, so that the caller can name it
}

TEST(MapPack, EveryCutOfAPackIsRefused) {
    const auto good = SmallPackBytes();
    // Each prefix, from empty up to one byte short of the whole pack, must be refused. This
    // reaches cuts inside the header, the tile table, the length and the picture.
    for (size_t n = 0; n < good.size(); ++n) {
        chart::MapPack pack;
        // The span views the first n bytes in place, without copying them.
        ASSERT_NE(chart::ReadMapPack(std::span<const uint8_t>(good.data(), n), pack),
                  chart::PackStatus::kOk)
            << n;
    }
}

TEST(MapPack, TheWriterRefusesPacksTheReaderWouldRefuse) {
    // The output starts non-empty, so the check after the first refusal shows that the writer
    // empties it.
    std::vector<uint8_t> out{1, 2, 3};
    chart::MapPack none = SmallPack();
    none.tiles.clear();
    EXPECT_FALSE(chart::EncodeMapPack(none, out));
    EXPECT_TRUE(out.empty());
    chart::MapPack flat = SmallPack();
    // A tile of zero height, which the reader gives kBadTile for.
    flat.tiles[1].south = flat.tiles[1].north;
    EXPECT_FALSE(chart::EncodeMapPack(flat, out));
    chart::MapPack png = SmallPack();
    // Only the first bytes of a PNG signature, which is not a JPEG.
    png.picture = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(chart::EncodeMapPack(png, out));
    chart::MapPack many = SmallPack();
    many.tiles.resize(3, many.tiles[0]);  // a 512 x 256 picture holds two
    EXPECT_FALSE(chart::EncodeMapPack(many, out));
    // The header's own version and count do not matter: the writer sets them.
    chart::MapPack odd = SmallPack();
    odd.header.version = 7;
    odd.header.tileCount = -3;
    // The pack is otherwise valid, so this must succeed even with a nonsense version and count.
    ASSERT_TRUE(chart::EncodeMapPack(odd, out));
    chart::MapPack back;
    ASSERT_EQ(chart::ReadMapPack(out, back), chart::PackStatus::kOk);
    EXPECT_EQ(back.header.version, 1);
    EXPECT_EQ(back.header.tileCount, 2);
}

TEST(MapPack, MapNameCarriesItsExtensionAndIsCut) {
    chart::PackHeader h;
    chart::SetMapName(h, "M10FRONTRANGE-2-3");
    // SetMapName stores the stem with ".jpg" appended.
    EXPECT_EQ(rt::TextOf(h.mapName), "M10FRONTRANGE-2-3.jpg");
    EXPECT_EQ(chart::MapNameStem(h), "M10FRONTRANGE-2-3");
    chart::SetMapName(h, std::string(300, 'A'));
    // A 300-character name is cut to kMapNameSize - 1 characters, leaving room for the terminator.
    EXPECT_EQ(rt::TextOf(h.mapName).size(), chart::kMapNameSize - 1);
    // The stem comes out four characters shorter than the stored text, the length of ".jpg".
    EXPECT_EQ(chart::MapNameStem(h), std::string(chart::kMapNameSize - 5, 'A'));
    chart::PackHeader empty;
    // A header that was never given a name yields an empty stem.
    EXPECT_EQ(chart::MapNameStem(empty), "");
}

}  // namespace
