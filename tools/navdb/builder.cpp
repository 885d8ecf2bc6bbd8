/*
 * Builds navigation database contents for a box from parsed input: navaid, waypoint and airport
 * records, plus a runways file of fixed-width binary records. Build runs in order: stations are
 * chosen and deduplicated and then cut to the navaid limit by priority; fixes in the box are cut
 * to the waypoint limit in file order; airports get a position and sorted runways, are cut to the
 * airport limit by their longest runway, and then have ILS frequencies matched onto their runway
 * ends. Each item dropped adds to one of Built's counters. Stations, fixes and airport data are
 * moved out of Input.
 */
#include "tools/navdb/builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <set>
#include <unordered_map>

#include "runtime/fixedtext.h"

namespace navdb {

namespace {

constexpr double kSamePlaceNm = 1.0;  // stations this close with one identifier are one

// Which stations are kept first when there are more than the database holds: VHF
// stations, then the landing aids, then NDBs, then DMEs of their own.
int Priority(int32_t type) {
    switch (type) {
        case rt::kStationVor:
        case rt::kStationTacan:
        case rt::kStationVortac:
            return 0;
        case rt::kStationIls:
        case rt::kStationLoc:
        case rt::kStationGs:
            return 1;
        case rt::kStationNdb:
        case rt::kStationLom:
            return 2;
        default:
            return 3;
    }
}

template <typename T>
void Put(std::string& out, T v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.append(b, sizeof v);
}

// A zero-filled field that holds at most width - 1 characters, so it always ends in a NUL: "KJFK"
// at width 8 gives four letters and four zeros.
void PutText(std::string& out, const std::string& s, size_t width) {
    std::string field(width, '\0');
    std::memcpy(field.data(), s.data(), std::min(s.size(), width - 1));
    out += field;
}

// Stations by identifier, to find the one a DME, a marker or a duplicate belongs to.
class StationsByIdent {
  public:
    // Stores indexes into kept rather than pointers, since kept grows while the lookup is in use.
    void Add(const Station& s, size_t at) { map_[s.ident].push_back(at); }
    const std::vector<size_t>& Of(const std::string& ident) const {
        // A shared empty list for unknown idents lets callers loop without checking.
        static const std::vector<size_t> none;
        auto it = map_.find(ident);
        return it == map_.end() ? none : it->second;
    }

  private:
    std::unordered_map<std::string, std::vector<size_t>> map_;
};

std::vector<Station> ChooseStations(Input& in, const BoundingBox& box, Built& out) {
    std::vector<Station> kept;
    StationsByIdent byIdent;
    auto near = [](const Station& a, double lat, double lon) {
        return rt::DistanceNm(a.lat, a.lon, lat, lon) < kSamePlaceNm;
    };
    // Each station in the region is kept unless one kept already has its identifier and
    // lies beside it (a station of the same type for a full station, any for a DME).
    auto take = [&](std::vector<Station>& from, bool anyType, int& notTaken) {
        for (Station& s : from) {
            if (!box.Contains(s.lat, s.lon)) {
                ++out.outsideBox;
                continue;
            }
            bool same = false;
            for (size_t i : byIdent.Of(s.ident))
                same = same || ((anyType || kept[i].type == s.type) && near(kept[i], s.lat, s.lon));
            if (same) {
                ++notTaken;
                continue;
            }
            byIdent.Add(s, kept.size());
            kept.push_back(std::move(s));
        }
    };
    take(in.stations, false, out.duplicates);
    // DMEs come after the full stations so that they fold into them.
    take(in.dmes, true, out.dmesFolded);
    // An outer marker with a locator beside it makes that locator a LOM; one beside a
    // LOM already has its record, the others have none.
    auto beside = [](const Station& s, const Marker& m, int32_t type) {
        // The latitude test cheaply rejects most stations before the distance is worked out; the
        // match radius is 0.5 NM.
        return s.type == type && std::fabs(s.lat - m.lat) < 0.01 &&
               rt::DistanceNm(s.lat, s.lon, m.lat, m.lon) < 0.5;
    };
    for (const Marker& m : in.outerMarkers) {
        if (!box.Contains(m.lat, m.lon)) {
            ++out.outsideBox;
            continue;
        }
        auto ndb = std::find_if(kept.begin(), kept.end(),
                                [&](const Station& s) { return beside(s, m, rt::kStationNdb); });
        if (ndb != kept.end()) {
            // Only the first NDB found beside the marker becomes a LOM; kept is not reordered, so
            // the indexes stay valid.
            ndb->type = rt::kStationLom;
            ++out.lomsMade;
        } else if (std::none_of(kept.begin(), kept.end(),
                                [&](const Station& s) { return beside(s, m, rt::kStationLom); })) {
            ++out.outerMarkersAlone;
        }
    }
    return kept;
}

// The first `limit` items by rank (stable), in their original order.
template <typename T, typename Rank>
std::vector<T> KeepBest(std::vector<T> items, size_t limit, Rank rank, int& dropped) {
    if (items.size() <= limit) return items;
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rank(items[a]) < rank(items[b]); });
    order.resize(limit);
    std::sort(order.begin(), order.end());
    std::vector<T> kept;
    kept.reserve(limit);
    for (size_t i : order) kept.push_back(std::move(items[i]));
    dropped += static_cast<int>(items.size() - limit);
    return kept;
}

struct AirportOut {
    std::string ident;
    double lat, lon;
    std::vector<Runway> runways;  // longest first, at most 10
    std::vector<Frequency> freqs;
    double longest = 0;
};

// ILS and localiser frequencies onto the runway ends of the airports kept; a full ILS
// wins over a localiser. Rows that reach no runway end are counted.
void MatchIls(const std::vector<RunwayIls>& rows, const BoundingBox& box,
              const std::set<std::string>& leftOutElsewhere, std::vector<AirportOut>& airports,
              Built& out) {
    using Key = std::pair<std::string, std::string>;
    std::map<Key, const RunwayIls*> ils;
    for (const RunwayIls& i : rows) {
        auto& slot = ils[{i.airport, RunwayKey(i.runway)}];
        // For each airport and runway key, the first row wins unless a later full ILS replaces a
        // localiser.
        if (slot == nullptr || (i.fullIls && !slot->fullIls)) slot = &i;
    }
    std::set<Key> reached;
    std::set<std::string> kept;
    for (AirportOut& a : airports) {
        kept.insert(a.ident);
        for (Runway& r : a.runways)
            for (RunwayEnd& e : r.ends) {
                Key key{a.ident, RunwayKey(e.name)};
                // Ends without a name are skipped, so an empty key never matches.
                if (auto it = ils.find(key); !e.name.empty() && it != ils.end()) {
                    e.ilsFreq = it->second->freq;
                    reached.insert(std::move(key));
                }
            }
    }
    // Unmatched rows in the box count as ilsWithoutRunway when their airport was kept, and as
    // ilsWithoutAirport unless that airport was left out by the region or the limit.
    for (const RunwayIls& i : rows) {
        if (!box.Contains(i.lat, i.lon) || reached.count({i.airport, RunwayKey(i.runway)}) != 0)
            continue;
        if (kept.count(i.airport) != 0)
            ++out.ilsWithoutRunway;
        else if (leftOutElsewhere.count(i.airport) == 0)
            ++out.ilsWithoutAirport;
    }
}

std::string RunwayPairName(const Runway& r) {
    if (r.ends[1].name.empty()) return r.ends[0].name;
    return r.ends[0].name + "/" + r.ends[1].name;
}

}  // namespace

std::string RunwayKey(const std::string& name) {
    // One leading zero before a digit is dropped, so "09L" and "9L" match.
    if (name.size() >= 2 && name[0] == '0' && std::isdigit(static_cast<unsigned char>(name[1])))
        return name.substr(1);
    return name;
}

bool BoundingBox::Contains(double lat, double lon) const {
    if (lat < south || lat > north) return false;
    // When west > east the box crosses the antimeridian: west 170 with east -170 contains both 175
    // and -175.
    return west <= east ? lon >= west && lon <= east : lon >= west || lon <= east;
}

std::optional<BoundingBox> ParseBoundingBox(const std::string& text) {
    BoundingBox b;
    char tail = 0;
    // The text is "south,west,north,east"; the extra %c catches any trailing character, even a
    // space, and makes the count 5, which is rejected.
    if (std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf%c", &b.south, &b.west, &b.north, &b.east,
                    &tail) != 4)
        return std::nullopt;
    if (b.south > b.north || std::fabs(b.south) > 90 || std::fabs(b.north) > 90 ||
        std::fabs(b.west) > 180 || std::fabs(b.east) > 180)
        return std::nullopt;
    return b;
}

void AppendRunwaysRecord(std::string& out, const std::string& airport,
                         const std::vector<RunwaysEntry>& runways,
                         const std::vector<Frequency>& freqs) {
    // Layout: an 8-byte airport ident, the runway count, the frequency count, then each runway's
    // length, ILS frequency and 7-byte name, then each frequency's kind and value.
    PutText(out, airport, 8);
    Put(out, static_cast<int32_t>(runways.size()));
    Put(out, static_cast<int32_t>(freqs.size()));
    for (const auto& r : runways) {
        Put(out, r.lengthFt);
        Put(out, r.ilsFreq);
        PutText(out, r.name, 7);
    }
    for (const auto& f : freqs) {
        Put(out, f.kind);
        Put(out, f.value);
    }
}

Built Build(Input& in, const BoundingBox& box, const Limits& limits) {
    Built out;

    // Navaids.
    std::vector<Station> stations = ChooseStations(in, box, out);
    stations = KeepBest(
        std::move(stations), static_cast<size_t>(limits.navaids),
        [](const Station& s) { return Priority(s.type); }, out.overNavaids);
    for (const Station& s : stations) {
        rt::NavAidRec r;
        r.latitude = s.lat;
        r.longitude = s.lon;
        rt::CopyText(r.ident, s.ident);
        // Each record number equals its index in out.navaids.
        r.SetRecordNumber(static_cast<int32_t>(out.navaids.size()));
        r.frequency = s.freq;
        r.stationType = s.type;
        rt::CopyText(r.airport, s.airport);
        rt::CopyText(r.runway, s.runway);
        out.navaids.push_back(r);
    }

    // Waypoints: in file order, the first ones when there are too many.
    std::vector<Fix> fixes;
    for (Fix& f : in.fixes) {
        if (box.Contains(f.lat, f.lon))
            fixes.push_back(std::move(f));
        else
            ++out.outsideBox;
    }
    fixes = KeepBest(
        std::move(fixes), static_cast<size_t>(limits.waypoints), [](const Fix&) { return 0; },
        out.overWaypoints);
    for (const Fix& f : fixes) {
        rt::WayPointRec r;
        r.latitude = f.lat;
        r.longitude = f.lon;
        rt::CopyText(r.ident, f.ident);
        out.waypoints.push_back(r);
    }

    // Airports: a position of its own or the middle of its runway ends.
    std::vector<AirportOut> airports;
    std::set<std::string> leftOutElsewhere;  // by the region or the limit
    for (auto& [ident, a] : in.airports) {
        if (a.closed) {
            ++out.closedAirports;
            continue;
        }
        AirportOut o{ident, a.lat, a.lon, std::move(a.runways), std::move(a.freqs)};
        if (!a.hasPos) {
            double lat = 0, lon = 0;
            int n = 0;
            for (const Runway& r : o.runways)
                for (const RunwayEnd& e : r.ends)
                    if (e.hasPos) {
                        lat += e.lat;
                        lon += e.lon;
                        ++n;
                    }
            if (n == 0) {
                ++out.airportsWithoutPosition;
                continue;
            }
            // The plain average of the end positions: ends at (40.0, -105.0) and (40.2, -104.8)
            // give (40.1, -104.9).
            o.lat = lat / n;
            o.lon = lon / n;
        }
        if (!box.Contains(o.lat, o.lon)) {
            ++out.outsideBox;
            leftOutElsewhere.insert(ident);
            continue;
        }
        // PutText keeps at most 7 characters in the 8-byte ident field, so longer idents are left
        // out rather than cut.
        if (ident.size() > 7) {
            ++out.airportIdentTooLong;
            continue;
        }
        // Longest runways first, with ties in input order; those beyond MAX_RUNWAYS are dropped
        // and counted.
        std::stable_sort(o.runways.begin(), o.runways.end(),
                         [](const Runway& x, const Runway& y) { return x.lengthFt > y.lengthFt; });
        if (o.runways.size() > static_cast<size_t>(rt::MAX_RUNWAYS)) {
            out.runwaysOverTen += static_cast<int>(o.runways.size()) - rt::MAX_RUNWAYS;
            o.runways.resize(rt::MAX_RUNWAYS);
        }
        o.longest = o.runways.empty() ? 0 : o.runways.front().lengthFt;
        // After KeepBest the kept airports are erased, so the set ends up holding only airports
        // left out by the region or the limit.
        leftOutElsewhere.insert(ident);  // until it is kept below
        airports.push_back(std::move(o));
    }
    // The airports with the longest runways first when there are too many.
    airports = KeepBest(
        std::move(airports), static_cast<size_t>(limits.airports),
        [](const AirportOut& a) { return -a.longest; }, out.overAirports);
    for (const AirportOut& a : airports) leftOutElsewhere.erase(a.ident);
    // Matching runs after the cut so that frequencies go only to the final airports.
    MatchIls(in.ils, box, leftOutElsewhere, airports, out);

    for (const AirportOut& a : airports) {
        rt::AirportRec r;
        r.latitude = a.lat;
        r.longitude = a.lon;
        rt::CopyText(r.ident, a.ident);
        r.SetRunwayCount(static_cast<int32_t>(a.runways.size()));
        std::vector<RunwaysEntry> ends;
        for (size_t i = 0; i < a.runways.size(); ++i) {
            const Runway& rw = a.runways[i];
            rt::CopyText(std::span<char>(reinterpret_cast<char*>(r.runways[i].bytes.data()), 8),
                         RunwayPairName(rw));
            // Length in nautical miles at 6076 ft each.
            r.runways[i].lengthNm = rw.lengthFt / 6076.0;
            // One runways-file entry for each named end, carrying its runway's length rounded to
            // whole feet.
            for (const RunwayEnd& e : rw.ends)
                if (!e.name.empty())
                    ends.push_back(
                        {e.name, static_cast<int32_t>(std::lround(rw.lengthFt)), e.ilsFreq});
        }
        out.airports.push_back(r);
        AppendRunwaysRecord(out.runwaysFile, a.ident, ends, a.freqs);
    }
    // A last record with the ident "ENDXX" and no runways or frequencies ends the file.
    AppendRunwaysRecord(out.runwaysFile, "ENDXX", {}, {});
    return out;
}

}  // namespace navdb
