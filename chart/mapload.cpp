/*
 * Keeps the one loaded map picture and fills map records from their pack files. LoadMap finds the
 * record through GetMapPtr and ends the process through CheckMapPtr when it is not valid. It then
 * reads and checks the whole pack, decodes its JPEG and builds a surface. Only after all of that
 * succeeds are the tiles moved into the record and the picture and its indices stored in the
 * shared LoadedMap. Any failure goes through Damaged, which marks the record so that later calls
 * return false at once.
 */
#include "chart/mapload.h"

#include <string>

#include "chart/mappack.h"
#include "chart/maptable.h"
#include "platform/images.h"
#include "runtime/fixedtext.h"
#include "runtime/report.h"

namespace chart {

namespace {

LoadedMap& State() {
    // Never deleted, so the reference Loaded() hands out stays usable for the whole process, also
    // while other statics are destroyed at exit.
    static LoadedMap* loaded = new LoadedMap();  // lives for the process
    return *loaded;
}

// A pack that cannot be used: reported once (log and alarm), then never tried again.
bool Damaged(MapRecord& map, std::string_view why) {
    // Clearing the tiles and the loaded flag leaves no half-filled record; the damaged flag makes
    // LoadMap return false before it touches the pack again.
    map.damaged = true;
    map.tilesLoaded = false;
    map.tiles.clear();
    const std::string text =
        rt::Format("LoadMap() - Unusable map pack %s: %.*s", map.packPath.data(),
                   static_cast<int>(why.size()), why.data());
    rt::SimLog(text + "\n");
    rt::RaiseAlarm(8, 2, text);
    return false;
}

}  // namespace

LoadedMap& Loaded() {
    return State();
}

void ResetLoadedMap() {
    // Replacing the whole struct releases the picture surface, puts both indices back to -1 and
    // gives lastPack its initial text again.
    State() = LoadedMap{};
}

bool LoadMap(int scaleIndex, int mapIndex, int mode, const char* caller) {
    MapRecord* map = GetMapPtr(scaleIndex, mapIndex);
    if (map == nullptr) return false;
    CheckMapPtr(map, scaleIndex, mapIndex, "LoadMap");
    if (map->damaged) return false;
    LoadedMap& loaded = State();
    // lastPack is set even when the load is skipped below, so the painter's pack notice follows
    // every request that reaches here.
    rt::CopyText(loaded.lastPack, rt::TextOf(map->packPath));
    // A record whose tiles are loaded is not read again in this mode. The picture held may still
    // belong to another map; PaintChart detects that by comparing indices.
    if (mode == kLoadFirstTime && map->tilesLoaded) return true;

    // The old picture and its indices are dropped before reading, so a failed load leaves no
    // picture rather than a stale one.
    loaded.picture.reset();
    loaded.scaleIndex = -1;
    loaded.mapIndex = -1;
    rt::SimLogF("Loading Map: %s Caller: %s\n", map->packPath.data(), caller);

    MapPack pack;
    const PackStatus status = ReadMapPackFile(map->packPath.data(), pack);
    if (status != PackStatus::kOk) return Damaged(*map, PackStatusText(status));
    plat::Image image;
    // A picture smaller than one tile on either side would give zero tile rows or columns below.
    if (!plat::DecodeImage(pack.picture, image) || image.width < kTileSide ||
        image.height < kTileSide)
        return Damaged(*map, "the picture cannot be decoded");
    plat::SurfacePtr picture(plat::SurfaceFromImage(image, MapNameStem(pack.header)));
    if (!picture) return Damaged(*map, "no room for the picture");

    // Record fields are written only after every check has passed. Example: a 2048 x 1536 picture
    // gives 8 tile columns and 6 tile rows.
    map->tiles = std::move(pack.tiles);
    map->tileCount = static_cast<int32_t>(map->tiles.size());
    map->tilesLoaded = true;
    map->imageWidth = image.width;
    map->imageHeight = image.height;
    map->tileColumns = image.width / kTileSide;
    map->tileRows = image.height / kTileSide;
    loaded.picture = std::move(picture);
    loaded.scaleIndex = scaleIndex;
    loaded.mapIndex = mapIndex;
    return true;
}

}  // namespace chart
