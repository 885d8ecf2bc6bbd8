/*
 * Reads and writes map packs, checking every number against the bytes before it is used.
 * ReadPackHeader parses the fixed 148-byte header through kPackHeaderLayout and checks version,
 * tile count and edges. ReadMapPack builds on it: it reads the tile table with kTileLayout, then
 * the length-prefixed JPEG, and checks the picture's size against the tile count. The file
 * variants only fetch bytes and pass them on. EncodeMapPack writes with the same two layout
 * lambdas, then reads its own output back through ReadMapPack, so the writer cannot produce what
 * the reader refuses.
 */
#include "chart/mappack.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/files.h"
#include "platform/images.h"
#include "runtime/fixedtext.h"

namespace chart {

namespace {

// Refuses NaN and infinities. The ordering checks that follow would let a NaN through, because
// every comparison with NaN is false.
bool Finite(const rt::GeoBox& b) {
    return std::isfinite(b.north) && std::isfinite(b.south) && std::isfinite(b.west) &&
           std::isfinite(b.east);
}

rt::GeoBox EdgesOf(const PackHeader& h) {
    return {h.north, h.south, h.west, h.east};
}

}  // namespace

std::string_view PackStatusText(PackStatus status) {
    switch (status) {
        case PackStatus::kOk:
            return "ok";
        case PackStatus::kCannotOpen:
            return "cannot be opened";
        case PackStatus::kShortHeader:
            return "short header";
        case PackStatus::kBadVersion:
            return "wrong pack version";
        case PackStatus::kBadTileCount:
            return "tile count out of bounds";
        case PackStatus::kBadEdges:
            return "bad map edges";
        case PackStatus::kShortTileTable:
            return "short tile table";
        case PackStatus::kBadTile:
            return "tile without height or width";
        case PackStatus::kShortPictureLength:
            return "no picture length";
        case PackStatus::kShortPicture:
            return "picture runs past the end";
        case PackStatus::kBadPicture:
            return "picture is not a usable JPEG";
        case PackStatus::kPictureTooSmall:
            return "picture smaller than one tile";
        case PackStatus::kTilesOutsidePicture:
            return "more tiles than the picture holds";
    }
    return "unknown";
}

PackStatus ReadPackHeader(std::span<const uint8_t> bytes, PackHeader& header) {
    PackHeader h;
    // A read that fails returns before header is assigned, so header then keeps what the caller
    // had in it.
    if (!rt::ReadRecord(bytes, h, kPackHeaderLayout)) return PackStatus::kShortHeader;
    // Forces a terminator, so a name field with no zero byte still reads as text of at most 99
    // characters.
    h.mapName.back() = '\0';
    // Copied out before the checks below, so a refused header still shows what was found.
    header = h;
    if (h.version != kPackVersion) return PackStatus::kBadVersion;
    // Bounds the count before it sizes any allocation: at most 1024 tiles of 32 bytes each.
    if (h.tileCount < 1 || h.tileCount > kMaxPackTiles) return PackStatus::kBadTileCount;
    // Equal north and south, or equal west and east, pass here; tiles below need strictly positive
    // height and width.
    if (!Finite(EdgesOf(h)) || h.north < h.south || h.east < h.west) return PackStatus::kBadEdges;
    return PackStatus::kOk;
}

PackStatus ReadPackHeaderFile(const std::string& path, PackHeader& header) {
    std::ifstream in(plat::ResolvePath(path), std::ios::binary);
    if (!in) return PackStatus::kCannotOpen;
    std::array<uint8_t, kPackHeaderSize> bytes{};
    // On a short file gcount is below 148, and the span then covers only the bytes read, which
    // ReadPackHeader refuses as kShortHeader.
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    const auto got = static_cast<size_t>(in.gcount());
    return ReadPackHeader(std::span<const uint8_t>(bytes.data(), got), header);
}

PackStatus ReadMapPack(std::span<const uint8_t> bytes, MapPack& pack) {
    // pack is emptied first and assigned only on success, so every early return leaves it empty.
    pack = MapPack{};
    MapPack p;
    if (const PackStatus s = ReadPackHeader(bytes, p.header); s != PackStatus::kOk) return s;
    // The header check has already proved that at least 148 bytes are there, so this subspan is in
    // range.
    rt::ByteReader in(bytes.subspan(kPackHeaderSize));
    const auto count = static_cast<size_t>(p.header.tileCount);  // 1 .. kMaxPackTiles
    // The whole table is checked once before resizing, so the loop can ignore each record's read
    // result. With count at most 1024 the product cannot overflow.
    if (in.Remaining() < count * kTileRecordSize) return PackStatus::kShortTileTable;
    p.tiles.resize(count);
    for (TileBounds& t : p.tiles) {
        kTileLayout(in, t);
        // A tile whose north equals its south, or whose east equals its west, is refused as having
        // zero height or width.
        if (!Finite(t) || !(t.north > t.south) || !(t.east > t.west)) return PackStatus::kBadTile;
    }
    uint32_t length = 0;
    if (!in.Field(length)) return PackStatus::kShortPictureLength;
    // A length that runs past the end is caught by the Ok() check that follows, before the span is
    // used.
    const std::span<const uint8_t> picture = in.Take(length);
    if (!in.Ok()) return PackStatus::kShortPicture;
    uint32_t width = 0, height = 0;
    // The size must be readable, the decoder must not refuse the picture, and the bytes must begin
    // with the JPEG start-of-image marker FF D8.
    if (!plat::PictureSize(picture, width, height) || !plat::PictureRefusal(picture).empty() ||
        picture.size() < 2 || picture[0] != 0xff || picture[1] != 0xd8)
        return PackStatus::kBadPicture;
    if (width < static_cast<uint32_t>(kTileSide) || height < static_cast<uint32_t>(kTileSide))
        return PackStatus::kPictureTooSmall;
    // Only whole tiles count. Example: a 1000 x 600 picture holds 3 x 2 = 6 tiles, so a count of 7
    // is refused.
    if (count > static_cast<size_t>(width / kTileSide) * (height / kTileSide))
        return PackStatus::kTilesOutsidePicture;
    // Copied because in ReadMapPackFile the bytes belong to a local string that ends with the
    // call.
    p.picture.assign(picture.begin(), picture.end());
    p.pictureWidth = static_cast<int>(width);
    p.pictureHeight = static_cast<int>(height);
    pack = std::move(p);
    return PackStatus::kOk;
}

PackStatus ReadMapPackFile(const std::string& path, MapPack& pack) {
    pack = MapPack{};
    // The largest pack: header, a full tile table and a picture the decoder still takes.
    std::string bytes;
    // 256u << 20 is 256 MiB, the limit passed to the whole-file read; any failure of that read
    // reports kCannotOpen, the same as a missing file.
    if (!plat::ReadWholeFile(path, bytes, 256u << 20)) return PackStatus::kCannotOpen;
    return ReadMapPack({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, pack);
}

void SetMapName(PackHeader& header, std::string_view nameWithoutExtension) {
    // Zero-filling the whole field keeps the bytes of an earlier, longer name out of the written
    // pack.
    header.mapName.fill('\0');
    // Room for the extension: the name is cut so that ".jpg" always fits.
    const std::string_view stem =
        nameWithoutExtension.substr(0, std::min(nameWithoutExtension.size(), kMapNameSize - 5));
    // kMapNameSize - 5 leaves 95 characters for the stem, 4 for ".jpg" and 1 for the terminator; a
    // 120-character name keeps its first 95.
    rt::CopyText(header.mapName, std::string(stem) + ".jpg");
}

std::string MapNameStem(const PackHeader& header) {
    const std::string_view name = rt::TextOf(header.mapName);
    // Drops the last four characters whatever they are; a name shorter than four gives an empty
    // stem. Example: "M05DENVER.jpg" gives "M05DENVER".
    return std::string(name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string_view{});
}

bool EncodeMapPack(const MapPack& pack, std::vector<uint8_t>& out) {
    out.clear();
    // Empty or oversized tile lists, and pictures whose length would not fit the 32-bit length
    // field, are refused before any buffer is sized.
    if (pack.tiles.empty() || pack.tiles.size() > static_cast<size_t>(kMaxPackTiles) ||
        pack.picture.size() > UINT32_MAX)
        return false;
    PackHeader h = pack.header;
    // The caller's version and count are overwritten, so the header always matches the tiles
    // written.
    h.version = kPackVersion;
    h.tileCount = static_cast<int32_t>(pack.tiles.size());
    // Sized exactly as 148 + 32 per tile + 4 + the picture; 6 tiles and a 50000-byte JPEG give
    // 50344 bytes.
    std::vector<uint8_t> bytes(kPackHeaderSize + pack.tiles.size() * kTileRecordSize +
                               kPictureLengthSize + pack.picture.size());
    rt::ByteWriter w(bytes);
    kPackHeaderLayout(w, h);
    for (const TileBounds& t : pack.tiles) kTileLayout(w, t);
    w.Field(static_cast<uint32_t>(pack.picture.size()));
    w.Put(pack.picture);
    MapPack check;
    // Reading the bytes back applies every reader check (JPEG marker, picture size, tiles that
    // fit) to what was written; out stays empty on failure because it was cleared at the start.
    if (!w.Ok() || ReadMapPack(bytes, check) != PackStatus::kOk) return false;
    out = std::move(bytes);
    return true;
}

}  // namespace chart
