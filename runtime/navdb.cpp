/*
 * Loads the navigation data file into three process-wide arrays (navaids, waypoints, airports),
 * each with a sorted index of (identifier, array index) pairs, and encodes records back into the
 * same byte layout. The file has three sections, each a 4-byte little-endian count followed by its
 * records. An airport is a head and extension followed by as many runway records as its runway
 * count. A malformed count or an early end stops the process. Only AppendNavAid and ReplaceNavAid
 * change the navaid array after loading, and both keep its index in step.
 */
#include "runtime/navdb.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/files.h"
#include "platform/process.h"
#include "runtime/bytes.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace rt {

namespace {

// The bytes of an airport before its runway records.
constexpr size_t kAirportHeadExt = kNavHeadSize + kAirportExtSize;
// The runway count sits at byte 88 of the airport record, which lies this far into the extension
// that is copied after the head.
constexpr size_t kRunwayCountAt = 88 - kNavHeadSize;  // in the extension

template <typename Rec>
void EncodeHead(const NavHead<Rec>& r, uint8_t* b) {
    StoreLE(b + 8, r.distance);
    StoreLE(b + 16, r.latitude);
    StoreLE(b + 24, r.longitude);
    std::memcpy(b + 32, r.kind.data(), r.kind.size());
    b[50] = r.linked;
    std::memcpy(b + 51, r.ident.data(), r.ident.size());
}

template <typename Rec>
void DecodeHead(NavHead<Rec>& r, const uint8_t* b) {
    r.latitude = LoadLE<double>(b + 16);
    r.longitude = LoadLE<double>(b + 24);
    std::memcpy(r.kind.data(), b + 32, r.kind.size());
    r.linked = b[50];
    std::memcpy(r.ident.data(), b + 51, r.ident.size());
    r.ident.back() = '\0';  // a text ends in a zero byte whatever the file holds
}

// ---- the identifier index: (identifier, array index) pairs sorted by both ----

using Key = std::array<char, kIdentSize>;

// The key is zero-padded to kIdentSize bytes. A longer identifier would be cut, which is why Range
// and First refuse one.
Key KeyOf(std::string_view ident) {
    Key k{};
    std::memcpy(k.data(), ident.data(), std::min(ident.size(), k.size()));
    return k;
}

struct IndexEntry {
    Key key;
    int32_t index;
};

// Orders by the raw key bytes and then by array index, so the entries of one identifier stand in
// array order.
bool operator<(const IndexEntry& a, const IndexEntry& b) {
    int c = std::memcmp(a.key.data(), b.key.data(), a.key.size());
    return c != 0 ? c < 0 : a.index < b.index;
}

class IdentIndex {
  public:
    template <typename Rec>
    void Build(std::span<const Rec> recs) {
        entries_.clear();
        entries_.reserve(recs.size());
        for (size_t i = 0; i < recs.size(); ++i)
            entries_.push_back({KeyOf(TextOf(recs[i].ident)), static_cast<int32_t>(i)});
        std::sort(entries_.begin(), entries_.end());
    }
    void Insert(std::string_view ident, int32_t index) {
        IndexEntry e{KeyOf(ident), index};
        // Inserting after the last entry that is not greater keeps the vector sorted without a
        // re-sort.
        entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), e), e);
    }
    void Erase(std::string_view ident, int32_t index) {
        IndexEntry e{KeyOf(ident), index};
        auto it = std::lower_bound(entries_.begin(), entries_.end(), e);
        // lower_bound gives the first entry not less than e, so !(e < *it) means the entry equals
        // e. Only that exact pair is removed, and a pair that is missing is ignored.
        if (it != entries_.end() && !(e < *it)) entries_.erase(it);
    }
    // All entries of the identifier, in array order.
    std::span<const IndexEntry> Range(std::string_view ident) const {
        if (ident.size() > kIdentSize) return {};
        Key k = KeyOf(ident);
        // INT32_MIN and INT32_MAX bracket every index, so lo to hi covers the whole run of the
        // key.
        auto lo = std::lower_bound(entries_.begin(), entries_.end(), IndexEntry{k, INT32_MIN});
        auto hi = std::upper_bound(lo, entries_.end(), IndexEntry{k, INT32_MAX});
        return {lo, hi};
    }
    int32_t First(std::string_view ident) const {
        if (ident.size() > kIdentSize) return -1;
        Key k = KeyOf(ident);
        auto it = std::lower_bound(entries_.begin(), entries_.end(), IndexEntry{k, INT32_MIN});
        // The lowest array index carrying the identifier, or -1.
        return it != entries_.end() && it->key == k ? it->index : -1;
    }
    // With "ABC" at indices 3, 7 and 12, Next(4) gives 7, Next(7) gives 7 and Next(13) gives -1. A
    // negative start gives 3.
    int32_t Next(int32_t start, std::string_view ident) const {
        auto r = Range(ident);
        auto it = std::lower_bound(r.begin(), r.end(), start,
                                   [](const IndexEntry& e, int32_t s) { return e.index < s; });
        return it == r.end() ? -1 : it->index;
    }
    // In the same example, Prev(11) gives 7, Prev(12) gives 12 and Prev(2) gives -1.
    int32_t Prev(int32_t start, std::string_view ident) const {
        if (start < 0) return -1;
        auto r = Range(ident);
        auto it = std::upper_bound(r.begin(), r.end(), start,
                                   [](int32_t s, const IndexEntry& e) { return s < e.index; });
        return it == r.begin() ? -1 : (it - 1)->index;
    }

  private:
    std::vector<IndexEntry> entries_;
};

// ---- the database ----

template <typename Rec>
struct Table {
    // Holds capacity records, of which the first count are in use and indexed.
    std::unique_ptr<Rec[]> recs;
    int32_t count = 0;
    int32_t capacity = 0;
    IdentIndex index;

    std::span<Rec> All() { return {recs.get(), static_cast<size_t>(count)}; }
    // Returns null for any index outside 0 .. count-1, including the -1 the index gives when
    // nothing matches.
    Rec* At(int32_t i) { return i >= 0 && i < count ? &recs[i] : nullptr; }
};

struct Database {
    Table<NavAidRec> navaids;
    Table<WayPointRec> waypoints;
    Table<AirportRec> airports;
};

Database& Db() {
    // Created on first use and never deleted.
    static auto* db = new Database();
    return *db;
}

template <typename Rec>
bool Allocate(Table<Rec>& t, int32_t capacity) {
    // The old array is freed before the new one is made. Without memory, the table is left empty
    // with capacity 0 and false is returned.
    t.recs.reset(new (std::nothrow) Rec[static_cast<size_t>(capacity)]);
    t.count = 0;
    t.capacity = t.recs ? capacity : 0;
    return t.recs != nullptr;
}

// A reader over the bytes of the file that never reads past their end.
struct Cursor {
    const uint8_t* p;
    size_t left;
    const uint8_t* Take(size_t n) {
        // Fewer than n bytes left gives null and leaves the cursor where it was.
        if (n > left) return nullptr;
        const uint8_t* at = p;
        p += n;
        left -= n;
        return at;
    }
};

[[noreturn]] void Refuse(const std::string& why) {
    SimLog("LoadNavDatabase() - HlxData.dat refused: " + why + "\n");
    // Ends the process, so no caller continues past a refusal.
    FatalExit(123);
}

int32_t ReadCount(Cursor& c, const char* what) {
    const uint8_t* p = c.Take(4);
    if (p == nullptr) Refuse(Format("the file ends before the %s count", what));
    int32_t n = LoadLE<int32_t>(p);
    // A count is a signed 4-byte little-endian value, and a negative one is refused.
    if (n < 0) Refuse(Format("negative %s count %d", what, n));
    return n;
}

void CheckRoom(const Cursor& c, int32_t count, size_t size, const char* what) {
    // Dividing instead of multiplying count by size cannot overflow. With 100 bytes left and
    // 40-byte records, 2 fit and a count of 3 is refused.
    if (c.left / size < static_cast<size_t>(count))
        Refuse(
            Format("%d %s do not fit into the rest of the file (%zu bytes)", count, what, c.left));
}

}  // namespace

// ---- records ----

int32_t NavAidRec::RecordNumber() const {
    // The record number is stored in the kind bytes at file offset 40. Kind starts at offset 32,
    // so the number sits 8 bytes in.
    return LoadLE<int32_t>(kind.data() + (40 - 32));
}
void NavAidRec::SetRecordNumber(int32_t n) {
    StoreLE(kind.data() + (40 - 32), n);
}
int16_t NavAidRec::Word(size_t offset) const {
    // Only the 16-bit words at file offsets 40 to 48 can be reached. Any other offset reads 0 and
    // writes nothing.
    return offset >= 40 && offset <= 48 ? LoadLE<int16_t>(kind.data() + (offset - 32)) : 0;
}
void NavAidRec::SetWord(size_t offset, int16_t value) {
    if (offset >= 40 && offset <= 48) StoreLE(kind.data() + (offset - 32), value);
}

int32_t AirportRec::RunwayCount() const {
    return LoadLE<int32_t>(ext.data() + kRunwayCountAt);
}
void AirportRec::SetRunwayCount(int32_t n) {
    StoreLE(ext.data() + kRunwayCountAt, n);
}

void EncodeNavAid(const NavAidRec& r, std::span<uint8_t, kNavAidSize> out) {
    uint8_t* b = out.data();
    // Zeroing first means any byte no field covers is written as zero.
    std::memset(b, 0, kNavAidSize);
    EncodeHead(r, b);
    StoreLE(b + 64, r.frequency);
    StoreLE(b + 68, r.stationType);
    StoreLE(b + 72, r.field7);
    StoreLE(b + 76, r.field8);
    std::memcpy(b + 80, r.airport.data(), r.airport.size());
    std::memcpy(b + 90, r.runway.data(), r.runway.size());
}

NavAidRec DecodeNavAid(std::span<const uint8_t, kNavAidSize> in) {
    const uint8_t* b = in.data();
    NavAidRec r;
    DecodeHead(r, b);
    r.frequency = LoadLE<int32_t>(b + 64);
    r.stationType = LoadLE<int32_t>(b + 68);
    r.field7 = LoadLE<int32_t>(b + 72);
    r.field8 = LoadLE<int32_t>(b + 76);
    std::memcpy(r.airport.data(), b + 80, r.airport.size());
    std::memcpy(r.runway.data(), b + 90, r.runway.size());
    // Like the identifier, the airport and runway texts are cut so they end in a zero byte.
    r.airport.back() = '\0';
    r.runway.back() = '\0';
    return r;
}

void EncodeWayPoint(const WayPointRec& r, std::span<uint8_t, kWayPointSize> out) {
    std::memset(out.data(), 0, kWayPointSize);
    EncodeHead(r, out.data());
}

WayPointRec DecodeWayPoint(std::span<const uint8_t, kWayPointSize> in) {
    WayPointRec r;
    DecodeHead(r, in.data());
    return r;
}

void EncodeRunway(const RunwayRec& r, std::span<uint8_t, kRunwaySize> out) {
    // The stored length overwrites bytes 24 to 31 of the raw copy, so lengthNm wins when the two
    // differ.
    std::memcpy(out.data(), r.bytes.data(), r.bytes.size());
    StoreLE(out.data() + 24, r.lengthNm);
}

RunwayRec DecodeRunway(std::span<const uint8_t, kRunwaySize> in) {
    RunwayRec r;
    std::memcpy(r.bytes.data(), in.data(), r.bytes.size());
    r.lengthNm = LoadLE<double>(in.data() + 24);
    return r;
}

void EncodeAirport(const AirportRec& r, std::string& out) {
    // The count is clamped so no runway past the array is written. A count of -2, for example,
    // appends only the head and extension.
    int32_t n = std::clamp(r.RunwayCount(), 0, MAX_RUNWAYS);
    std::array<uint8_t, kAirportRecSize> b{};
    EncodeHead(r, b.data());
    std::memcpy(b.data() + kNavHeadSize, r.ext.data(), r.ext.size());
    // The clamped count overwrites the one copied with the extension, so a reader finds exactly
    // the runways that follow.
    StoreLE(b.data() + 88, n);
    for (int32_t i = 0; i < n; ++i)
        EncodeRunway(r.runways[static_cast<size_t>(i)],
                     std::span<uint8_t, kRunwaySize>(b.data() + kAirportHeadExt + i * kRunwaySize,
                                                     kRunwaySize));
    // An airport's length varies: kAirportHeadExt plus one kRunwaySize for each runway.
    out.append(reinterpret_cast<const char*>(b.data()), kAirportHeadExt + n * kRunwaySize);
}

// Runways are not read here; the loader reads them after checking the count.
AirportRec DecodeAirportHead(std::span<const uint8_t, kAirportHeadExt> in) {
    AirportRec r;
    DecodeHead(r, in.data());
    std::memcpy(r.ext.data(), in.data() + kNavHeadSize, r.ext.size());
    return r;
}

std::string EncodeNavDatabase(std::span<const NavAidRec> navaids,
                              std::span<const WayPointRec> waypoints,
                              std::span<const AirportRec> airports) {
    std::string out;
    // The reserve takes each airport at the full kAirportRecSize, which is the most EncodeAirport
    // appends.
    out.reserve(12 + navaids.size() * kNavAidSize + waypoints.size() * kWayPointSize +
                airports.size() * kAirportRecSize);
    auto count = [&out](size_t n) {
        uint8_t b[4];
        StoreLE(b, static_cast<int32_t>(n));
        out.append(reinterpret_cast<const char*>(b), 4);
    };
    std::array<uint8_t, kNavAidSize> nb;
    // The sections go navaids, waypoints, airports, each as a count and its records, in the order
    // the loader reads them.
    count(navaids.size());
    for (const auto& r : navaids) {
        EncodeNavAid(r, nb);
        out.append(reinterpret_cast<const char*>(nb.data()), nb.size());
    }
    std::array<uint8_t, kWayPointSize> wb;
    count(waypoints.size());
    for (const auto& r : waypoints) {
        EncodeWayPoint(r, wb);
        out.append(reinterpret_cast<const char*>(wb.data()), wb.size());
    }
    count(airports.size());
    for (const auto& r : airports) EncodeAirport(r, out);
    return out;
}

// ---- loading ----

void LoadNavDatabase() {
    LoadNavDatabase("HlxData.dat");
}

void LoadNavDatabase(const std::string& path) {
    std::string file;
    // A read that fails shows a message and ends the process.
    if (!plat::ReadWholeFile(path, file, size_t{1} << 30)) {
        ShowMessage(nullptr, "Unable to open HlxData.dat file.", "Error");
        FatalExit(123);
    }
    Database& db = Db();
    Cursor c{reinterpret_cast<const uint8_t*>(file.data()), file.size()};

    int32_t n = ReadCount(c, "navaid");
    if (n > MAX_NAVAIDS) {
        SimLog("NavAidCount > MAX_NAVAIDS\n");
        FatalExit(3456);
    }
    // The navaid array gets one slot beyond the file plus room for navaids added later. With 1000
    // in the file and a navAddCount of 50, the capacity is 1051 and NavAidRoom starts at 51.
    const int32_t room = std::clamp(Params().navAddCount, 0, kMaxNavAddCount);
    if (!Allocate(db.navaids, n + 1 + room)) {
        SimLog("LoadNavDatabase() - no memory for the navaids\n");
        plat::ExitProcess(5566);
    }
    // The room is checked once for the whole section, so each Take in the loop has its bytes and
    // never returns null.
    CheckRoom(c, n, kNavAidSize, "navaids");
    for (int32_t i = 0; i < n; ++i) {
        NavAidRec& r = db.navaids.recs[i];
        r = DecodeNavAid(std::span<const uint8_t, kNavAidSize>(c.Take(kNavAidSize), kNavAidSize));
        // The link byte and the runway text from the file are dropped.
        r.linked = 0;
        r.runway.fill('\0');
    }
    db.navaids.count = n;
    SimLogF("%d NavAids loaded (b).\n", n);

    n = ReadCount(c, "waypoint");
    if (n > MAX_WAYPOINTS) {
        SimLog("Waypoint count > MAX_WAYPOINTS\n");
        FatalExit(8586);
    }
    if (!Allocate(db.waypoints, n + 1)) {
        SimLog("LoadNavDatabase() - no memory for the waypoints\n");
        plat::ExitProcess(5566);
    }
    CheckRoom(c, n, kWayPointSize, "waypoints");
    for (int32_t i = 0; i < n; ++i) {
        WayPointRec& r = db.waypoints.recs[i];
        r = DecodeWayPoint(
            std::span<const uint8_t, kWayPointSize>(c.Take(kWayPointSize), kWayPointSize));
        r.linked = 0;
    }
    db.waypoints.count = n;
    SimLogF("%d Waypoints loaded\n", n);

    n = ReadCount(c, "airport");
    if (n > MAX_AIRPORTS) {
        SimLog("Airport count > MAX_AIRPORTS\n");
        FatalExit(9699);
    }
    if (!Allocate(db.airports, n + 1)) {
        SimLog("LoadNavDatabase() - no memory for the airports\n");
        plat::ExitProcess(5566);
    }
    // Airports vary in size, so the room is checked record by record instead of once.
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* head = c.Take(kAirportHeadExt);
        if (head == nullptr) Refuse(Format("the file ends within airport %d of %d", i + 1, n));
        AirportRec& r = db.airports.recs[i];
        r = DecodeAirportHead(std::span<const uint8_t, kAirportHeadExt>(head, kAirportHeadExt));
        r.linked = 0;
        int32_t runways = r.RunwayCount();
        // The runway array holds MAX_RUNWAYS entries, so the count is checked before any runway is
        // read into it.
        if (runways < 0 || runways > MAX_RUNWAYS)
            Refuse(Format("airport %s has %d runways (at most %d fit)",
                          std::string(TextOf(r.ident)).c_str(), runways, MAX_RUNWAYS));
        for (int32_t k = 0; k < runways; ++k) {
            const uint8_t* rw = c.Take(kRunwaySize);
            if (rw == nullptr)
                Refuse(Format("the file ends within the runways of airport %s",
                              std::string(TextOf(r.ident)).c_str()));
            r.runways[static_cast<size_t>(k)] =
                DecodeRunway(std::span<const uint8_t, kRunwaySize>(rw, kRunwaySize));
        }
    }
    db.airports.count = n;
    SimLogF("%d Airports loaded\n", n);

    // The indexes are built only after all three arrays are filled, over their final counts.
    db.navaids.index.Build<NavAidRec>(db.navaids.All());
    db.waypoints.index.Build<WayPointRec>(db.waypoints.All());
    db.airports.index.Build<AirportRec>(db.airports.All());
}

// ---- the arrays ----

int32_t NavAidCount() {
    return Db().navaids.count;
}
int32_t WayPointCount() {
    return Db().waypoints.count;
}
int32_t AirportCount() {
    return Db().airports.count;
}
NavAidRec* GetNavAid(int32_t index) {
    return Db().navaids.At(index);
}
WayPointRec* GetWayPoint(int32_t index) {
    return Db().waypoints.At(index);
}
AirportRec* GetAirport(int32_t index) {
    return Db().airports.At(index);
}
std::span<NavAidRec> NavAids() {
    return Db().navaids.All();
}
std::span<WayPointRec> WayPoints() {
    return Db().waypoints.All();
}
std::span<AirportRec> Airports() {
    return Db().airports.All();
}

// ---- searches ----

int32_t FindNavAid(int32_t start, std::string_view ident) {
    // Searches from start inclusive, and gives -1 when no navaid at or after it carries the
    // identifier.
    return Db().navaids.index.Next(start, ident);
}
AirportRec* FindAirport(std::string_view ident) {
    // First gives -1 when nothing matches, which GetAirport turns into null.
    return GetAirport(Db().airports.index.First(ident));
}
NavAidRec* FindNavAidByName(std::string_view ident) {
    return GetNavAid(Db().navaids.index.First(ident));
}
WayPointRec* FindWayPoint(std::string_view ident) {
    return GetWayPoint(Db().waypoints.index.First(ident));
}

std::optional<NavLocation> FindLocation(std::string_view ident) {
    Database& db = Db();
    // Airports are tried first, then navaids, then waypoints. Within a kind, the lowest array
    // index wins.
    if (int32_t i = db.airports.index.First(ident); i >= 0)
        return NavLocation{NavKind::Airport, i, db.airports.recs[i].latitude,
                           db.airports.recs[i].longitude};
    if (int32_t i = db.navaids.index.First(ident); i >= 0)
        return NavLocation{NavKind::NavAid, i, db.navaids.recs[i].latitude,
                           db.navaids.recs[i].longitude};
    if (int32_t i = db.waypoints.index.First(ident); i >= 0)
        return NavLocation{NavKind::WayPoint, i, db.waypoints.recs[i].latitude,
                           db.waypoints.recs[i].longitude};
    return std::nullopt;
}

int32_t CountNavAids(std::string_view ident) {
    // An identifier longer than kIdentSize counts 0.
    return static_cast<int32_t>(Db().navaids.index.Range(ident).size());
}
int32_t CountWayPoints(std::string_view ident) {
    return static_cast<int32_t>(Db().waypoints.index.Range(ident).size());
}
int32_t NextNavAid(int32_t start, std::string_view ident) {
    return FindNavAid(start, ident);
}
int32_t NextWayPoint(int32_t start, std::string_view ident) {
    return Db().waypoints.index.Next(start, ident);
}
int32_t PrevNavAid(int32_t start, std::string_view ident) {
    return Db().navaids.index.Prev(start, ident);
}
int32_t PrevWayPoint(int32_t start, std::string_view ident) {
    return Db().waypoints.index.Prev(start, ident);
}

namespace {
std::vector<int32_t> IndicesOf(const IdentIndex& index, std::string_view ident) {
    std::vector<int32_t> out;
    // The indices come in array order.
    for (const auto& e : index.Range(ident)) out.push_back(e.index);
    return out;
}
}  // namespace

std::vector<int32_t> NavAidsNamed(std::string_view ident) {
    return IndicesOf(Db().navaids.index, ident);
}
std::vector<int32_t> AirportsNamed(std::string_view ident) {
    return IndicesOf(Db().airports.index, ident);
}

// ---- changes of the navaid array ----

bool AppendNavAid(const NavAidRec& rec) {
    auto& t = Db().navaids;
    // The capacity covers the file's navaids, one spare slot and the configured room, so appends
    // stop once those are used.
    if (t.count >= t.capacity) return false;
    t.recs[t.count] = rec;
    // The new navaid is indexed at once, so searches find it.
    t.index.Insert(TextOf(rec.ident), t.count);
    ++t.count;
    return true;
}

void ReplaceNavAid(int32_t index, const NavAidRec& rec) {
    auto& t = Db().navaids;
    if (index < 0 || index >= t.count) return;
    // The old identifier's entry is removed before the record is overwritten, because the new
    // record may carry a different identifier.
    t.index.Erase(TextOf(t.recs[index].ident), index);
    t.recs[index] = rec;
    t.index.Insert(TextOf(rec.ident), index);
}

int32_t NavAidRoom() {
    auto& t = Db().navaids;
    return t.capacity - t.count;
}

}  // namespace rt
