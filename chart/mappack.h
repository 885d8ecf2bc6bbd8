// The map pack (".mpak"): one map, a JPEG picture made of 256 x 256 tiles and the
// edges of every tile. One codec of the layout for the chart, mapgen and the tests.
//
// Layout, little-endian:
//   0    4        pack format version (1)
//   4    8        reserved
//   12   4        tile count T (signed)
//   16   100      map name, zero-terminated, ending in a 4-character extension
//   116  4 x 8    north, south, west, east edges of the whole map (degrees)
//   148  T x 32   tile table: north, south, west, east of each tile
//   148 + 32 T    4, unsigned: JPEG length L
//   152 + 32 T    L bytes: the JPEG picture
// Tiles go column by column: tile t lies in column t / R and row t mod R, where R is
// the number of tile rows (picture height / 256).
//
// A pack comes from a file anyone may have damaged, so the reader trusts none of its
// numbers: it answers with a status, and only kOk packs may be used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bytes.h"
#include "runtime/geodesy.h"

namespace chart {

constexpr int32_t kPackVersion = 1;
constexpr int kTileSide = 256;
constexpr size_t kMapNameSize = 100;
constexpr size_t kPackHeaderSize = 148;
constexpr size_t kTileRecordSize = 32;
constexpr size_t kPictureLengthSize = 4;
// The picture's longest side is bounded by the image decoder (plat::kMaxPictureSide,
// 8192 px), so no usable pack has more than 32 x 32 tiles.
constexpr int32_t kMaxPackTiles = 32 * 32;

struct PackHeader {
    int32_t version = kPackVersion;
    std::array<uint8_t, 8> reserved{};
    int32_t tileCount = 0;
    std::array<char, kMapNameSize> mapName{};
    double north = 0.0, south = 0.0, west = 0.0, east = 0.0;
};

inline constexpr auto kPackHeaderLayout = [](auto& c, auto& h) {
    c.Field(h.version);    // 0
    c.Field(h.reserved);   // 4
    c.Field(h.tileCount);  // 12
    c.Field(h.mapName);    // 16
    c.Field(h.north);      // 116
    c.Field(h.south);      // 124
    c.Field(h.west);       // 132
    c.Field(h.east);       // 140
    return c.Ok();
};
static_assert(rt::LayoutSize<PackHeader>(kPackHeaderLayout) == kPackHeaderSize);

// One tile's edges; the same box as the geodesy's (north, south, west, east).
using TileBounds = rt::GeoBox;

inline constexpr auto kTileLayout = [](auto& c, auto& t) {
    c.Field(t.north);  // 0
    c.Field(t.south);  // 8
    c.Field(t.west);   // 16
    c.Field(t.east);   // 24
    return c.Ok();
};
static_assert(rt::LayoutSize<TileBounds>(kTileLayout) == kTileRecordSize);

// A whole pack as read or to be written. `picture` holds the JPEG bytes.
struct MapPack {
    PackHeader header;
    std::vector<TileBounds> tiles;
    std::vector<uint8_t> picture;
    // Picture size from the JPEG's frame header (filled by the reader).
    int pictureWidth = 0, pictureHeight = 0;
};

enum class PackStatus {
    kOk,
    kCannotOpen,           // the file could not be opened or read
    kShortHeader,          // fewer than 148 bytes
    kBadVersion,           // a version other than 1
    kBadTileCount,         // below 1 or above kMaxPackTiles
    kBadEdges,             // map edges not finite, or north < south, or east < west
    kShortTileTable,       // the file ends inside the tile table
    kBadTile,              // a tile with zero (or negative) height or width, or a non-finite edge
    kShortPictureLength,   // the file ends before the JPEG length
    kShortPicture,         // the JPEG length runs past the end of the file
    kBadPicture,           // not a JPEG whose size can be read, or larger than the decoder takes
    kPictureTooSmall,      // narrower or lower than one tile
    kTilesOutsidePicture,  // more tiles than the picture has room for
};

// A short name of the status for logs and mapgen's messages ("short tile table").
std::string_view PackStatusText(PackStatus status);

// The header alone (what the catalog needs): the full 148 bytes, version 1, a tile
// count in bounds and sound map edges. Reads nothing else. Whenever the 148 bytes are
// there the header is filled, also on a refusal, so that a caller can name what it
// found (a wrong version, say); only kOk headers may be used.
PackStatus ReadPackHeader(std::span<const uint8_t> bytes, PackHeader& header);
// The header of the pack file at path, reading only its first bytes.
PackStatus ReadPackHeaderFile(const std::string& path, PackHeader& header);

// The whole pack, every number checked against the bytes that are there. On any
// status but kOk, `pack` is left empty.
PackStatus ReadMapPack(std::span<const uint8_t> bytes, MapPack& pack);
PackStatus ReadMapPackFile(const std::string& path, MapPack& pack);

// The map name text of a pack file name ("M05DENVER" gives "M05DENVER.jpg"); cut to
// the field.
void SetMapName(PackHeader& header, std::string_view nameWithoutExtension);
// The map name without its 4-character extension ("M05DENVER"): also the pack's file
// name without ".mpak".
std::string MapNameStem(const PackHeader& header);

// The file bytes of a pack. Version and tile count come from the pack's tiles (the
// header's own are ignored). False, and out empty, when the bytes would not read back
// as kOk (so mapgen never writes a pack the chart refuses).
bool EncodeMapPack(const MapPack& pack, std::vector<uint8_t>& out);

}  // namespace chart
