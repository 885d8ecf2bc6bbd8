/*
 * Converts the SID/STAR store between its byte records and the decoded StoreAirport form. The
 * readers take a block at an index offset and check each count against the bytes left before
 * sizing a vector by it. They then fill the airports field by field. The encoder writes each
 * airport's index record and block together, so each index offset points at the block head just
 * appended. Names pass through DecodeStoreName and EncodeStoreName, while the procedure kind is
 * stored as plain text.
 */
#include "cdu/storeformat.h"

#include "runtime/fixedtext.h"

namespace cdu {

std::string DecodeStoreName(std::span<const char> field) {
    std::string out;
    for (char c : field) {
        // The first zero ends the text; e.g. a stored 85 decodes to 65, 'A'.
        if (c == 0) break;
        out.push_back(static_cast<char>(static_cast<unsigned char>(c) - kStoreNameShift));
    }
    return out;
}

void EncodeStoreName(std::span<char> field, std::string_view text) {
    // Zeroing the whole field first leaves the terminator and any unused bytes zero.
    std::fill(field.begin(), field.end(), 0);
    if (field.empty()) return;
    // One byte is kept for the terminator: a 10-byte field takes at most 9 characters of text.
    const size_t n = std::min(text.size(), field.size() - 1);
    for (size_t i = 0; i < n; ++i)
        field[i] = static_cast<char>(static_cast<unsigned char>(text[i]) + kStoreNameShift);
}

std::span<const uint8_t> BytesOf(std::string_view text) {
    // A view over text's own bytes, valid only while that text lives.
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

namespace {
// A count read from the store: not negative, and no more entries than the bytes left
// could hold at their smallest.
bool CountFits(int32_t count, const rt::ByteReader& in, size_t entrySize) {
    // Dividing the bytes left rather than multiplying the count avoids overflow; e.g. 100 bytes
    // left and 26-byte waypoints allow at most 3.
    return count >= 0 && static_cast<size_t>(count) <= in.Remaining() / entrySize;
}

bool ReadProcedures(rt::ByteReader& in, int32_t count, std::vector<StoreProcedure>& out,
                    std::string& why) {
    // Each procedure needs at least its 24-byte head, since it may have no waypoints.
    if (!CountFits(count, in, kStoreProcHeadSize)) {
        why = "procedure count " + std::to_string(count) + " past the data";
        return false;
    }
    out.resize(static_cast<size_t>(count));
    for (StoreProcedure& proc : out) {
        StoreProcHead head;
        // A failed read stops the loop and leaves the reader not Ok, which the check after the
        // loop reports; the later procedures stay default.
        if (!kStoreProcHeadLayout(in, head)) break;
        proc.kind = std::string(rt::TextOf(head.kind));
        proc.name = DecodeStoreName(head.name);
        if (!CountFits(head.waypointCount, in, kStoreWaypointSize)) {
            why = "waypoint count " + std::to_string(head.waypointCount) + " of " + proc.name +
                  " past the data";
            return false;
        }
        proc.waypoints.resize(static_cast<size_t>(head.waypointCount));
        for (StoreWaypoint& w : proc.waypoints) {
            StoreWaypointRecord rec;
            // After a cut here the outer loop's next head read fails too, so the walk ends.
            if (!kStoreWaypointLayout(in, rec)) break;
            w.name = DecodeStoreName(rec.name);
            w.latitude = rec.latitude;
            w.longitude = rec.longitude;
        }
    }
    if (!in.Ok()) why = "block cut short";
    return in.Ok();
}
}  // namespace

bool ReadStoreBlock(std::span<const uint8_t> data, int64_t offset, StoreAirport& out,
                    std::string& why) {
    // Starting fresh drops anything of an earlier block; on a failure out may still hold the part
    // of this block read so far.
    out = StoreAirport{};
    // An offset equal to the data size lies outside it too.
    if (offset < 0 || static_cast<uint64_t>(offset) >= data.size()) {
        why = "offset " + std::to_string(offset) + " outside the data";
        return false;
    }
    rt::ByteReader in(data.subspan(static_cast<size_t>(offset)));
    StoreBlockHead head;
    if (!kStoreBlockHeadLayout(in, head)) {
        why = "block cut short";
        return false;
    }
    out.name = DecodeStoreName(head.name);
    out.offset = static_cast<int32_t>(offset);
    // STARs come first, as EncodeStore writes them; && skips the SIDs once the STARs fail, keeping
    // the STAR cause in why.
    return ReadProcedures(in, head.starCount, out.stars, why) &&
           ReadProcedures(in, head.sidCount, out.sids, why);
}

std::vector<StoreIndexRecord> ReadStoreIndex(std::span<const uint8_t> bytes, size_t maxRecords) {
    std::vector<StoreIndexRecord> out;
    rt::ByteReader in(bytes);
    // Only whole records are taken, so the layout's result need not be checked; e.g. 30 bytes give
    // two 14-byte records and the last 2 bytes are ignored.
    while (out.size() < maxRecords && in.Remaining() >= kStoreIndexSize) {
        StoreIndexRecord rec;
        kStoreIndexLayout(in, rec);
        out.push_back(rec);
    }
    return out;
}

namespace {
template <typename Record, typename Layout>
void Append(std::string& to, const Record& record, Layout layout) {
    // 64 bytes hold the largest record, the 26-byte waypoint; only the w.Offset() bytes written
    // are appended.
    std::array<uint8_t, 64> buf{};
    rt::ByteWriter w(buf);
    layout(w, record);
    to.append(reinterpret_cast<const char*>(buf.data()), w.Offset());
}

void AppendProcedures(std::string& to, const std::vector<StoreProcedure>& procs, const char* kind) {
    for (const StoreProcedure& proc : procs) {
        StoreProcHead head;
        // The kind is copied plain, unlike the names, which EncodeStoreName raises by 20.
        rt::CopyText(head.kind, kind);
        EncodeStoreName(head.name, proc.name);
        head.waypointCount = static_cast<int32_t>(proc.waypoints.size());
        Append(to, head, kStoreProcHeadLayout);
        for (const StoreWaypoint& w : proc.waypoints) {
            StoreWaypointRecord rec;
            EncodeStoreName(rec.name, w.name);
            rec.latitude = w.latitude;
            rec.longitude = w.longitude;
            Append(to, rec, kStoreWaypointLayout);
        }
    }
}
}  // namespace

EncodedStore EncodeStore(const std::vector<StoreAirport>& airports) {
    EncodedStore out;
    for (const StoreAirport& airport : airports) {
        StoreIndexRecord rec;
        EncodeStoreName(rec.name, airport.name);
        // The offset is the data size before this block is appended, so it points at the block
        // head.
        rec.offset = static_cast<int32_t>(out.data.size());
        Append(out.index, rec, kStoreIndexLayout);
        StoreBlockHead head;
        EncodeStoreName(head.name, airport.name);
        head.starCount = static_cast<int32_t>(airport.stars.size());
        head.sidCount = static_cast<int32_t>(airport.sids.size());
        Append(out.data, head, kStoreBlockHeadLayout);
        AppendProcedures(out.data, airport.stars, "STAR");
        AppendProcedures(out.data, airport.sids, "SID");
    }
    return out;
}

std::string FormatCustomProcFile(const StoreAirport& airport) {
    std::string out = rt::Format("aprtname %s\n", airport.name.c_str());
    auto procs = [&](const std::vector<StoreProcedure>& list, const char* begin) {
        for (const auto& p : list) {
            out += rt::Format("%s %s\n", begin, p.name.c_str());
            // %f gives six decimals; every waypoint is written with altitude 0, and STAR sections
            // precede SID sections.
            for (const auto& w : p.waypoints)
                out += rt::Format("waypoint %s\nlat %f\nlong %f\nalt 0\nend wpt\n", w.name.c_str(),
                                  w.latitude, w.longitude);
            out += "end proc\n\n";
        }
    };
    procs(airport.stars, "beginstar");
    procs(airport.sids, "beginsid");
    out += "end aprt\n";
    return out;
}

}  // namespace cdu
