/*
 * Turns datagrams and protocol records into one-line readable texts. DescribeDatagram builds a
 * header line and then, by message class and type, adds the payload. That payload part may be
 * update items walked with NextUpdateItem and typed by the given table, a control text, a
 * printable registration payload, or a plan header read with a ByteReader. Payload texts pass
 * through Printable, which keeps traces on one line of printable characters. The record describers
 * read their fixed text fields through TextOf.
 */
#include "runtime/describe.h"

#include <algorithm>

#include "runtime/bytes.h"
#include "runtime/fixedtext.h"

namespace rt {

namespace {

// Stops at the first zero byte, writes a newline as a backslash followed by n, and writes any
// other byte outside 32 .. 126 as '?'; for example the bytes 'A', 7, '\n', 0, 'B' give A, ?,
// backslash, n.
std::string Printable(std::span<const uint8_t> bytes) {
    std::string out;
    for (uint8_t c : bytes) {
        if (c == 0) break;
        if (c == '\n')
            out += "\\n";
        else
            out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    return out;
}

std::string DescribeItems(std::span<const uint8_t> payload, int32_t count, const VarTable& types) {
    std::string out;
    size_t offset = 0;
    for (int32_t i = 0; i < count; ++i) {
        UpdateItem item;
        // Each call moves offset past the item it read, so items are taken in payload order; the
        // loop ends after count items or at the first item that cannot be read.
        const ItemRead r = NextUpdateItem(payload, offset, types, item);
        if (r != ItemRead::Ok) {
            static const char* const kWhy[] = {"", "missing items", "bad index", "bad type",
                                               "cut item"};
            // The reason is picked by the numeric value of the result and ends the list, so items
            // after the first bad one are not shown.
            out += Format(" <%s>", kWhy[static_cast<int>(r)]);
            break;
        }
        // Integers and reals are read little-endian from the item bytes; a type not listed in the
        // switch adds nothing to the line.
        const uint8_t* v = item.value.data();
        switch (item.type) {
            case kVarInteger:
                out += Format(" [%d]=%d", item.index, LoadLE<int32_t>(v));
                break;
            case kVarReal:
                out += Format(" [%d]=%.6g", item.index, LoadLE<double>(v));
                break;
            case kVarText:
                out += Format(" [%d]=\"%s\"", item.index, Printable(item.value).c_str());
                break;
            case kVarBlock:
                out += Format(" [%d]=<traffic block>", item.index);
                break;
        }
    }
    return out;
}

}  // namespace

std::string DescribeEntry(const VarEntry& e) {
    switch (e.type) {
        case kVarInteger:
            return Format("[%d]=%d", e.index, e.intValue);
        case kVarReal:
            return Format("[%d]=%.6g", e.index, e.realValue);
        case kVarText:
            return Format("[%d]=\"%s\"", e.index, std::string(TextOf(e.textValue)).c_str());
        default:
            return Format("[%d]", e.index);
    }
}

std::string DescribePlanHeader(const PlanHeader& h) {
    return Format("plan serial %d, %d legs, complete %d, active %d, flight \"%s\", label \"%s\"",
                  h.serial, h.legCount, h.complete, h.active,
                  std::string(TextOf(h.flightNumber)).c_str(),
                  std::string(TextOf(h.label)).c_str());
}

std::string DescribePlanLeg(const PlanLeg& l) {
    return Format("leg %d \"%s\" %.4f %.4f alt %.0f spd %.0f serial %d", l.index,
                  std::string(TextOf(l.name)).c_str(), l.latitude, l.longitude, l.altitude, l.speed,
                  l.serial);
}

std::string DescribeTraffic(const TrafficRecord& r) {
    return Format("id %d phase %d \"%s\" \"%s\" \"%s\" \"%s\" %.4f %.4f alt %.0f hdg %.0f spd %.0f",
                  r.identifier, r.phase, std::string(TextOf(r.callSign)).c_str(),
                  std::string(TextOf(r.text2)).c_str(), std::string(TextOf(r.text3)).c_str(),
                  std::string(TextOf(r.text4)).c_str(), r.latitude, r.longitude, r.altitude,
                  r.heading, r.speed);
}

std::string DescribeDatagram(const DatagramHeader& h, std::span<const uint8_t> payload,
                             const VarTable& types) {
    std::string out = Format("%s from %d to %d serial %d count %d len %d",
                             MessageName(h.msgClass, h.msgType).c_str(), h.from, h.to, h.serial,
                             h.count, h.length);
    if (h.version != kProtocolVersion) out += Format(" version %d", h.version);
    // Each branch below either returns or falls through to the final return, so a payload gets at
    // most one description; message kinds not listed keep just the header line.
    if (h.msgClass == kClassData && h.msgType == kMsgUpdate)
        return out + ":" + DescribeItems(payload, h.count, types);
    if (h.msgClass == kClassControl && h.msgType == kMsgText) {
        int cls = 0;
        std::string text;
        // When the text payload does not parse, only the header line is returned.
        if (ParseTextPayload(payload, cls, text))
            out += Format(": class %d \"%s\"", cls,
                          Printable(std::span<const uint8_t>(
                                        reinterpret_cast<const uint8_t*>(text.data()), text.size()))
                              .c_str());
        return out;
    }
    if (h.msgClass == kClassControl &&
        (h.msgType == kMsgRegister || h.msgType == kMsgAddress || h.msgType == kMsgKeepAlive))
        return out + ": \"" + Printable(payload) + "\"";
    if (h.msgClass == kClassData && (h.msgType == kMsgFlightPlan || h.msgType == kMsgLegs ||
                                     h.msgType == kMsgSid || h.msgType == kMsgStar)) {
        ByteReader in(payload);
        PlanHeader plan;
        PlanLeg first;
        // The header and then the first leg are read in sequence from the same reader, so the leg
        // is reached only after a complete header; SID and STAR payloads show the header alone.
        if (kPlanHeaderLayout(in, plan)) {
            out += ": " + DescribePlanHeader(plan);
            if ((h.msgType == kMsgFlightPlan || h.msgType == kMsgLegs) && kPlanLegLayout(in, first))
                out += Format(", chunk from leg %d", first.index);
        }
    }
    return out;
}

}  // namespace rt
