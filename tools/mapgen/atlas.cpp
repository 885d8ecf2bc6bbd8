// TopoJSON: shapes are lists of arcs, arcs are shared lists of points, quantised and
// delta-encoded under the topology's transform. Land is the "land" object's rings;
// borders are the arcs that two different countries of "countries" share.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/files.h"
#include "tools/mapgen/json.h"
#include "tools/mapgen/sources.h"

namespace mapgen {

namespace {

using Arc = std::vector<rt::Position>;

// Each entry of "arcs" becomes one list of points. With a "transform", each point is a delta from
// the one before, so x and y add up and are then scaled and translated. For example, deltas (10,5)
// then (2,-1) with x scale 0.1 and x translate -180 give x = 10 then 12, so longitudes -179 then
// -178.8. Without a transform the numbers are absolute positions.
bool DecodeArcs(const JsonValue& topo, std::vector<Arc>& arcs, std::string& error) {
    const JsonValue* list = topo.Find("arcs");
    if (list == nullptr || !list->IsArray()) {
        error = "no arcs";
        return false;
    }
    // These identity values are used only when there is no transform. Each point is then read
    // directly, longitude first.
    double sx = 1, sy = 1, tx = 0, ty = 0;
    bool quantised = false;
    if (const JsonValue* t = topo.Find("transform")) {
        const JsonValue* scale = t->Find("scale");
        const JsonValue* translate = t->Find("translate");
        if (scale == nullptr || translate == nullptr || scale->items.size() != 2 ||
            translate->items.size() != 2) {
            error = "bad transform";
            return false;
        }
        sx = scale->items[0].number;
        sy = scale->items[1].number;
        tx = translate->items[0].number;
        ty = translate->items[1].number;
        quantised = true;
    }
    // There is one Arc per JSON entry, so the arc indices in the geometries match positions in
    // `arcs`.
    arcs.reserve(list->items.size());
    for (const JsonValue& a : list->items) {
        Arc arc;
        // The running sums restart at zero for every arc, because the delta encoding begins again
        // in each arc.
        double x = 0, y = 0;
        for (const JsonValue& p : a.items) {
            if (p.items.size() < 2 || !p.items[0].IsNumber() || !p.items[1].IsNumber()) {
                error = "bad arc point";
                return false;
            }
            if (quantised) {
                x += p.items[0].number;
                y += p.items[1].number;
                // Positions are stored latitude first, so the second coordinate (y) goes first.
                arc.push_back({y * sy + ty, x * sx + tx});
            } else {
                arc.push_back({p.items[1].number, p.items[0].number});
            }
        }
        arcs.push_back(std::move(arc));
    }
    return true;
}

// One ring from its arc indices (a negative index ~i is arc i backwards).
bool StitchRing(const JsonValue& ring, const std::vector<Arc>& arcs, Shape& out) {
    // In a ring, each arc begins at the point where the previous one ended. That shared point is
    // taken only once: arcs [A,B,C] and [C,D,E] give A,B,C,D,E.
    out.points.clear();
    for (const JsonValue& index : ring.items) {
        if (!index.IsNumber()) return false;
        const long i = std::lround(index.number);
        // A negative index i selects arc ~i, read from its end: -1 gives arc 0 and -3 gives arc 2.
        const size_t a = static_cast<size_t>(i >= 0 ? i : ~i);
        if (a >= arcs.size()) return false;
        const Arc& arc = arcs[a];
        const size_t skip = out.points.empty() ? 0 : 1;  // the shared point once
        if (i >= 0) {
            for (size_t k = skip; k < arc.size(); ++k) out.points.push_back(arc[k]);
        } else {
            for (size_t k = skip; k < arc.size(); ++k)
                out.points.push_back(arc[arc.size() - 1 - k]);
        }
    }
    // The bounds are computed even for a ring that is then refused. A ring with fewer than three
    // points cannot enclose an area.
    out.bounds = BoundsOf(out.points);
    return out.points.size() >= 3;
}

// Calls f(ring) for every ring of a Polygon or MultiPolygon geometry.
template <typename F>
bool ForEachRing(const JsonValue& geometry, F f) {
    // A geometry without "type" or "arcs" counts as empty and succeeds. Types other than Polygon
    // and MultiPolygon are passed over. A false from f stops the walk and is returned.
    const JsonValue* type = geometry.Find("type");
    const JsonValue* arcs = geometry.Find("arcs");
    if (type == nullptr || arcs == nullptr) return true;  // a null geometry
    if (type->text == "Polygon") {
        for (const JsonValue& ring : arcs->items)
            if (!f(ring)) return false;
    } else if (type->text == "MultiPolygon") {
        for (const JsonValue& polygon : arcs->items)
            for (const JsonValue& ring : polygon.items)
                if (!f(ring)) return false;
    }
    return true;
}

// Find returns nullptr for a missing member or for a value that is not an object. The chain
// therefore gives nullptr when any level is absent or of the wrong kind, and also when
// "geometries" is not an array.
const JsonValue* Geometries(const JsonValue& topo, const char* object) {
    const JsonValue* objects = topo.Find("objects");
    const JsonValue* o = objects ? objects->Find(object) : nullptr;
    const JsonValue* g = o ? o->Find("geometries") : nullptr;
    return g && g->IsArray() ? g : nullptr;
}

}  // namespace

// The box starts inside out (north -90, south 90, west 180, east -180), so the first point sets
// all four edges. An empty list returns that inverted box.
rt::GeoBox BoundsOf(const std::vector<rt::Position>& pts) {
    rt::GeoBox b{-90, 90, 180, -180};
    for (const rt::Position& p : pts) {
        b.north = std::max(b.north, p.latitude);
        b.south = std::min(b.south, p.latitude);
        b.west = std::min(b.west, p.longitude);
        b.east = std::max(b.east, p.longitude);
    }
    return b;
}

// The file is looked for in the folder itself first, then in its "package" subfolder. The result
// is empty when neither holds it.
std::string FindAtlasFile(const std::string& dir) {
    for (const char* sub : {"", "package"}) {
        const std::string path = plat::JoinPath(*sub ? plat::JoinPath(dir, sub) : dir, kAtlasFile);
        if (plat::FileExists(path)) return path;
    }
    return {};
}

// Every failure comes before anything is added to the atlas, so after a false return the atlas is
// still the empty one set here.
bool ParseAtlas(std::string_view json, Atlas& atlas, std::string& error) {
    atlas = Atlas{};
    JsonValue topo;
    if (!ParseJson(json, topo, error)) return false;
    std::vector<Arc> arcs;
    if (!DecodeArcs(topo, arcs, error)) return false;
    const JsonValue* land = Geometries(topo, "land");
    const JsonValue* countries = Geometries(topo, "countries");
    if (land == nullptr || countries == nullptr) {
        error = "no \"land\" or \"countries\" object";
        return false;
    }
    // A land ring that cannot be stitched is dropped without an error, and the remaining rings are
    // still read.
    for (const JsonValue& g : land->items) {
        const bool ok = ForEachRing(g, [&](const JsonValue& ring) {
            Shape s;
            if (StitchRing(ring, arcs, s)) atlas.land.push_back(std::move(s));
            return true;
        });
        if (!ok) break;
    }
    // Which countries use each arc: an arc of two is a border, of one a coast.
    std::vector<std::set<size_t>> users(arcs.size());
    for (size_t c = 0; c < countries->items.size(); ++c)
        ForEachRing(countries->items[c], [&](const JsonValue& ring) {
            for (const JsonValue& index : ring.items) {
                // A std::set counts a country once per arc, even when its rings use that arc
                // several times or in both directions. Indices out of range are ignored.
                const long i = std::lround(index.number);
                const size_t a = static_cast<size_t>(i >= 0 ? i : ~i);
                if (a < arcs.size()) users[a].insert(c);
            }
            return true;
        });
    // An arc used by two or more different countries is kept as a border line. An arc used by one
    // country (a coast) is not kept, and neither is an arc with fewer than two points.
    for (size_t a = 0; a < arcs.size(); ++a)
        if (users[a].size() >= 2 && arcs[a].size() >= 2)
            atlas.borders.push_back({arcs[a], BoundsOf(arcs[a])});
    return true;
}

// Parse errors are prefixed with the path, as in "x.json: no arcs".
bool ReadAtlas(const std::string& path, Atlas& atlas, std::string& error) {
    std::string text;
    if (!plat::ReadWholeFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    if (!ParseAtlas(text, atlas, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace mapgen
