// Map packs written with the chart's own codec, for the tests: a picture of
// columns x rows tiles of 256 pixels over a box, cut evenly into tiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/mappack.h"
#include "platform/files.h"
#include "platform/images.h"
#include "testenv.h"

namespace chartfake {

// The pack of a map named `name` ("M01DENVER") over the box; the picture is a soft
// colour ramp with a darker line every 64 pixels, so that a view of it shows where it is.
inline std::vector<uint8_t> PackBytes(const std::string& name, const rt::GeoBox& box,
                                      int columns = 2, int rows = 2, int version = 1) {
    chart::MapPack pack;
    chart::SetMapName(pack.header, name);
    pack.header.north = box.north;
    pack.header.south = box.south;
    pack.header.west = box.west;
    pack.header.east = box.east;
    const double dLat = (box.north - box.south) / rows;
    const double dLon = (box.east - box.west) / columns;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            pack.tiles.push_back({box.north - r * dLat, box.north - (r + 1) * dLat,
                                  box.west + c * dLon, box.west + (c + 1) * dLon});
    plat::Image image;
    image.width = columns * chart::kTileSide;
    image.height = rows * chart::kTileSide;
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            const bool line = x % 64 == 0 || y % 64 == 0;
            p[0] = static_cast<uint8_t>(line ? 60 : 120 + x * 100 / image.width);
            p[1] = static_cast<uint8_t>(line ? 80 : 150 + y * 80 / image.height);
            p[2] = static_cast<uint8_t>(line ? 60 : 110);
            p[3] = 255;
        }
    if (!plat::EncodeJpeg(image, 85, pack.picture)) return {};
    std::vector<uint8_t> bytes;
    if (!chart::EncodeMapPack(pack, bytes)) return {};
    if (version != 1) {  // a foreign version: the codec never writes one
        bytes[0] = static_cast<uint8_t>(version);
    }
    return bytes;
}

// Writes the pack into mapsDir/<first three letters>/<name>.mpak; its path.
inline std::string WritePack(const std::string& mapsDir, const std::string& name,
                             const rt::GeoBox& box, int columns = 2, int rows = 2,
                             int version = 1) {
    const std::string dir = plat::JoinPath(mapsDir, name.substr(0, 3));
    plat::MakeDirectories(dir);
    const std::vector<uint8_t> bytes = PackBytes(name, box, columns, rows, version);
    const std::string path = plat::JoinPath(dir, name + ".mpak");
    testenv::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

}  // namespace chartfake
