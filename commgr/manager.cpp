/*
 * Runs the communications manager: a UDP endpoint that keeps the node list, the shared variable
 * table, the traffic blocks and the latest plan chunks, and relays data between nodes. Poll
 * receives one datagram and passes it to HandleDatagram, which checks the header and version and
 * lets Claim handle registrations and keep-alives. Only registered nodes then get updates applied
 * and relayed, or plans stored and forwarded, in both cases to everyone but the sender. Tick
 * forgets silent nodes and sends keep-alives, and the Set, Add and Clear members change the table
 * and broadcast the changed entry. Open must succeed before any of this, since every send uses its
 * socket.
 */
#include "commgr/manager.h"

#include <cstdio>
#include <cstring>

#include "platform/process.h"
#include "runtime/describe.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/linelimit.h"
#include "runtime/netnode.h"
#include "runtime/transfer.h"

namespace cm {

namespace {

std::string NodeText(int id) {
    return rt::Format("%s (%d)", rt::NodeName(id), id);
}

// The node's address that a registration or a keep-alive names ("%s %d %d %d": its
// IP, or the sender's when the first word is none, and its monitor port).
bool ReadClaim(std::span<const uint8_t> payload, const plat::NetAddress& from,
               plat::NetAddress& node, int& major, int& version) {
    // The payload is treated as text up to its first NUL byte, so any padding after it is ignored.
    std::string text(payload.begin(), payload.end());
    text.resize(std::strlen(text.c_str()));
    char ip[64] = {};
    int port = 0;
    // At least the IP word and a port in 1..65535 are required; major and version stay as the
    // caller set them when absent. An IP word that does not parse, such as none, is replaced by
    // the sender's address.
    if (std::sscanf(text.c_str(), "%63s %d %d %d", ip, &port, &major, &version) < 2 || port <= 0 ||
        port > 65535)
        return false;
    if (!plat::ParseIpv4(ip, node.ip)) node.ip = from.ip;
    node.port = static_cast<uint16_t>(port);
    return true;
}

}  // namespace

Manager::Manager(Logger logger) : logger_(std::move(logger)) {
    rt::DefineStdVariables(table_);
}

bool Manager::Open(const ManagerOptions& options) {
    options_ = options;
    // Zero binds to every address when no --address was given.
    const uint32_t bindIp = options.addressGiven ? options.address : 0;
    if (!socket_.Open() || !socket_.EnableBroadcast() || !socket_.Bind(bindIp, options.port)) {
        Log(rt::Format("Unable to bind UDP port %d on %s\n", options.port,
                       options.addressGiven ? plat::Ipv4Text(bindIp).c_str() : "all addresses"));
        return false;
    }
    if (options.addressGiven) {
        // A socket bound to one address does not see broadcasts; a second one,
        // bound to the network's broadcast address, takes the registrations.
        const uint32_t bcast = (options.address & options.mask) | ~options.mask;
        if (bcast != options.address &&
            (!broadcastSocket_.Open() || !broadcastSocket_.Bind(bcast, options.port))) {
            Log(rt::Format("Unable to bind UDP port %d on %s\n", options.port,
                           plat::Ipv4Text(bcast).c_str()));
            return false;
        }
    }
    Log(rt::Format("ComMgr listening on %s port %d\n",
                   options.addressGiven ? plat::Ipv4Text(bindIp).c_str() : "all addresses",
                   options.port));
    return true;
}

void Manager::Poll(int timeoutMs) {
    plat::UdpSocket* sockets[] = {&socket_, &broadcastSocket_};
    // The broadcast socket is polled only when Open created it.
    const size_t n = broadcastSocket_.IsOpen() ? 2 : 1;
    const int which = plat::WaitReadable(std::span(sockets, n), timeoutMs);
    if (which < 0) return;
    std::array<uint8_t, rt::kReceiveBufferSize> buffer;
    plat::NetAddress from;
    const int got = sockets[which]->ReceiveFrom(buffer, &from, 0);
    if (got < 0) return;
    // A datagram that fills the whole buffer may have been cut short, so it is dropped rather than
    // parsed.
    if (got >= static_cast<int>(buffer.size())) {
        if (rt::AdmitLine(limits_.oversized))
            Log(rt::Format("Datagram of %d bytes from %s dropped\n", got,
                           plat::Ipv4Text(from.ip).c_str()));
        return;
    }
    HandleDatagram(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)), from);
}

void Manager::Trace(const char* dir, const rt::DatagramHeader& h,
                    std::span<const uint8_t> payload) {
    if (options_.verbose)
        Log(std::string(dir) + " " + rt::DescribeDatagram(h, payload, table_) + "\n");
}

NodeRecord* Manager::FindNode(int id) {
    for (NodeRecord& n : nodes_)
        if (n.id == id) return &n;
    return nullptr;
}

void Manager::HandleDatagram(std::span<const uint8_t> datagram, const plat::NetAddress& from) {
    rt::DatagramHeader h;
    if (!rt::DecodeHeader(datagram, h) || datagram.size() >= rt::kReceiveBufferSize) {
        if (rt::AdmitLine(limits_.tooShort))
            Log(rt::Format("Short datagram of %d bytes from %s dropped\n",
                           static_cast<int>(datagram.size()), plat::Ipv4Text(from.ip).c_str()));
        return;
    }
    const auto payload = datagram.subspan(rt::kHeaderSize);
    Trace("<-", h, payload);
    if (h.version != rt::kProtocolVersion) {
        if (rt::AdmitLine(limits_.version))
            Log(rt::Format("Datagram of version %d from %s dropped\n", h.version,
                           NodeText(h.from).c_str()));
        return;
    }
    // Claim returns true only for a keep-alive from a known node, which then goes on to be marked
    // as heard. Registrations, and keep-alives answered as registrations, stop inside Claim.
    const bool control = h.msgClass == rt::kClassControl;
    if (control && (h.msgType == rt::kMsgRegister || h.msgType == rt::kMsgKeepAlive) &&
        !Claim(h, payload, from))
        return;
    NodeRecord* node = FindNode(h.from);
    if (node == nullptr) {
        if (options_.verbose) Log(rt::Format("Not registered: %s\n", NodeText(h.from).c_str()));
        return;
    }
    // Any accepted datagram, not only a keep-alive, counts as hearing from the node and keeps Tick
    // from forgetting it.
    node->lastHeard = plat::TickCount();
    if (h.msgClass == rt::kClassControl) {
        if (h.msgType == rt::kMsgText) {
            int cls = 0;
            std::string text;
            if (rt::ParseTextPayload(payload, cls, text) && rt::AdmitLine(limits_.text))
                Log(rt::Format("Text from %s class %d: %s\n", NodeText(h.from).c_str(), cls,
                               text.c_str()));
        }
        return;  // keep-alives only mark the node as heard
    }
    // Data datagrams of other types are ignored without being relayed.
    if (h.msgClass != rt::kClassData) return;
    switch (h.msgType) {
        case rt::kMsgUpdate:
            ApplyUpdate(h, payload);
            return;
        case rt::kMsgFlightPlan:
        case rt::kMsgLegs:
        case rt::kMsgSid:
        case rt::kMsgStar:
        case rt::kMsgProfile:
            KeepPlan(h, payload);
            return;
    }
}

bool Manager::Claim(const rt::DatagramHeader& h, std::span<const uint8_t> payload,
                    const plat::NetAddress& from) {
    const bool keepAlive = h.msgType == rt::kMsgKeepAlive;
    NodeRecord* node = FindNode(h.from);
    plat::NetAddress at;
    int major = 0, version = 0;
    // A keep-alive from a known node is accepted even when its address text is unreadable. An
    // unreadable registration, or a keep-alive from an unknown node, is dropped.
    if (!ReadClaim(payload, from, at, major, version)) {
        if (keepAlive && node != nullptr) return true;  // a known node needs no address
        if (rt::AdmitLine(limits_.invalid))
            Log(rt::Format("Invalid %s from %s dropped\n",
                           keepAlive ? "keep-alive" : "registration", NodeText(h.from).c_str()));
        return false;
    }
    // A known node claiming a different address or port is refused, so the node registered first
    // keeps the id.
    if (node != nullptr && node->address != at) {
        // Two programs with one node id: the one that came first keeps it.
        if (rt::AdmitLine(limits_.claimed))
            Log(
                rt::Format("Warning: %s claimed from %s port %d, but %s port %d holds it; "
                           "the first is kept\n",
                           NodeText(h.from).c_str(), plat::Ipv4Text(at.ip).c_str(), at.port,
                           plat::Ipv4Text(node->address.ip).c_str(), node->address.port));
        return false;
    }
    if (keepAlive && node != nullptr) return true;
    // A registration, or the keep-alive of a node that still counts itself connected
    // to this manager before a restart: either is answered as a registration.
    const bool known = node != nullptr;
    // A new record is appended. Pointers into nodes_ are only held within one call, because
    // push_back and Tick's erase can move the records.
    if (!known) {
        nodes_.push_back(NodeRecord{});
        node = &nodes_.back();
        node->id = h.from;
    }
    node->address = at;
    node->lastHeard = plat::TickCount();
    Log(rt::Format("%s %s at %s port %d (protocol %d, version %d)%s\n",
                   known ? "Registered again:" : "Registered:", NodeText(h.from).c_str(),
                   plat::Ipv4Text(at.ip).c_str(), at.port, major, version,
                   keepAlive ? " from its keep-alive" : ""));

    // Without --address, the reply names the local address that reaches the node, or the node's
    // own address when that lookup fails.
    uint32_t own = options_.address;
    if (!options_.addressGiven && !plat::LocalAddressFor(at.ip, own)) own = at.ip;
    const std::string reply = rt::Format("%s %d", plat::Ipv4Text(own).c_str(), socket_.LocalPort());
    SendTo(*node, rt::kClassControl, rt::kMsgAddress, 0,
           std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(reply.data()), reply.size()));
    // The address reply comes first, then the full state, so a newly registered node starts with
    // the whole table and the stored plans.
    SendState(*node);
    return false;
}

void Manager::ApplyUpdate(const rt::DatagramHeader& h, std::span<const uint8_t> payload) {
    size_t offset = 0;
    int32_t applied = 0;
    // Items are read in order up to h.count. An unreadable item drops it and all items after it,
    // but those already read stay applied.
    for (int32_t i = 0; i < h.count; ++i) {
        rt::UpdateItem item;
        const rt::ItemRead r = rt::NextUpdateItem(payload, offset, table_, item);
        if (r != rt::ItemRead::Ok) {
            if (rt::AdmitLine(limits_.items))
                Log(rt::Format("Update from %s: item %d of %d unreadable; the rest dropped\n",
                               NodeText(h.from).c_str(), i, h.count));
            break;
        }
        rt::ApplyUpdateItem(item, table_, traffic_, 0);  // the manager changes no entry itself
        ++applied;
    }
    // Only the whole items travel on.
    if (applied > 0)
        SendToAll(rt::kClassData, rt::kMsgUpdate, applied, payload.first(offset), h.from);
}

void Manager::KeepPlan(const rt::DatagramHeader& h, std::span<const uint8_t> payload) {
    const bool procedure = h.msgType == rt::kMsgSid || h.msgType == rt::kMsgStar;
    const size_t want = h.msgType == rt::kMsgProfile ? rt::kProfilePayloadSize
                        : procedure                  ? rt::kProcedurePayloadSize
                                                     : rt::kPlanPayloadSize;
    // Each plan type has one exact payload size; any other size drops the datagram without storing
    // or relaying it.
    if (payload.size() != want) {
        if (rt::AdmitLine(limits_.planSize))
            Log(rt::Format("%s from %s of %d bytes dropped (%d expected)\n",
                           rt::MessageName(h.msgClass, h.msgType).c_str(), NodeText(h.from).c_str(),
                           static_cast<int>(payload.size()), static_cast<int>(want)));
        return;
    }
    std::vector<uint8_t> copy(payload.begin(), payload.end());
    switch (h.msgType) {
        case rt::kMsgSid:
            sid_ = copy;
            break;
        case rt::kMsgStar:
            star_ = copy;
            break;
        case rt::kMsgProfile:
            profile_ = copy;
            break;
        default: {
            rt::PlanChunk chunk;
            rt::ReadRecord(payload, chunk, rt::kPlanChunkLayout);
            const int first = chunk.legs[0].index;
            // Only chunks whose first leg index is 0..20 are stored, in the slot given by that
            // index divided by the legs per chunk. Chunks of other indices are still relayed
            // below.
            if (first >= 0 && first <= 20) {
                auto& chunks = h.msgType == rt::kMsgFlightPlan ? planChunks_ : legChunks_;
                // Stored chunks whose header serial differs from the new chunk's are cleared, so
                // the next registration receives only chunks of one plan.
                for (auto& c : chunks) {  // chunks of an older plan go
                    rt::PlanHeader held;
                    if (c && rt::ReadRecord(*c, held, rt::kPlanHeaderLayout) &&
                        held.serial != chunk.header.serial)
                        c.reset();
                }
                chunks[static_cast<size_t>(first) / rt::kChunkLegCount] = copy;
            }
        }
    }
    SendToAll(h.msgClass, h.msgType, h.count, payload, h.from);
}

void Manager::SendTo(NodeRecord& node, int32_t cls, int32_t type, int32_t count,
                     std::span<const uint8_t> payload, int32_t aux) {
    rt::DatagramHeader h;
    h.msgClass = cls;
    h.msgType = type;
    h.count = count;
    h.aux = aux;
    // The node's serial is taken before sending and stepped back on failure, so the next datagram
    // reuses the number.
    h.serial = node.serial.Next();
    h.from = rt::ManagerNodeId;
    h.to = static_cast<int16_t>(node.id);
    auto d = rt::BuildDatagram(h, payload);
    h.length = static_cast<int32_t>(d.size());
    Trace("->", h, payload);
    if (socket_.SendTo(node.address, d) != static_cast<int>(d.size())) {
        node.serial.Previous();
        Log(rt::Format("Send to %s failed\n", NodeText(node.id).c_str()));
        return;
    }
    // lastSent moves only on a successful send, so after a failure Tick sends a keep-alive as soon
    // as the period has passed.
    node.lastSent = plat::TickCount();
}

void Manager::SendToAll(int32_t cls, int32_t type, int32_t count, std::span<const uint8_t> payload,
                        int except, int32_t aux) {
    for (NodeRecord& n : nodes_)
        if (n.id != except) SendTo(n, cls, type, count, payload, aux);
}

void Manager::SendState(NodeRecord& node) {
    // The whole table in Update datagrams, each below the receivers' limit.
    std::vector<uint8_t> items;
    int32_t count = 0;
    auto flush = [&] {
        if (count > 0) SendTo(node, rt::kClassData, rt::kMsgUpdate, count, items);
        items.clear();
        count = 0;
    };
    for (int i = 0; i < rt::STD_VAR_COUNT; ++i) {
        const rt::VarEntry& e = table_[i];
        const size_t width = rt::UpdateValueWidth(i, e.type);
        if (width == 0) continue;
        // The error code variable is reported by every receiver: sent only when set.
        if (i == rt::kSysErrorVar && e.intValue == 0) continue;
        // Flushes before the next item, its value width plus four bytes, would bring the datagram
        // with its header to the receive buffer size.
        if (rt::kHeaderSize + items.size() + 4 + width >= rt::kReceiveBufferSize) flush();
        const bool block = e.type == rt::kVarBlock;
        rt::AppendUpdateItem(
            items, e, block ? std::span<const uint8_t>(Block(i)) : std::span<const uint8_t>());
        ++count;
    }
    // The last partial batch of table items is sent before the plans.
    flush();
    for (auto& c : planChunks_)
        if (c) SendTo(node, rt::kClassData, rt::kMsgFlightPlan, 1, *c);
    // The disk plan in the order the cdu sends it: a SID or STAR clears the
    // receiver's complete byte and only a chunk of its legs sets it again.
    if (sid_) SendTo(node, rt::kClassData, rt::kMsgSid, 1, *sid_);
    if (star_) SendTo(node, rt::kClassData, rt::kMsgStar, 1, *star_);
    for (auto& c : legChunks_)
        if (c) SendTo(node, rt::kClassData, rt::kMsgLegs, 1, *c);
    if (profile_) SendTo(node, rt::kClassData, rt::kMsgProfile, 0, *profile_);
}

void Manager::Tick() {
    const uint32_t now = plat::TickCount();
    for (size_t i = 0; i < nodes_.size();) {
        NodeRecord& n = nodes_[i];
        // Unsigned subtraction keeps the silence interval right across a tick-counter wrap.
        // Erasing skips the ++i, so the next record, now at i, is checked too.
        if (now - n.lastHeard >= rt::NetPeriodMs(kForgetMs)) {
            Log(rt::Format("Forgotten after 15 s of silence: %s\n", NodeText(n.id).c_str()));
            nodes_.erase(nodes_.begin() + static_cast<long>(i));
            continue;
        }
        if (now - n.lastSent >= rt::NetPeriodMs(kKeepAliveMs))
            SendTo(n, rt::kClassControl, rt::kMsgKeepAlive, 0, {});
        ++i;
    }
}

std::span<uint8_t, rt::kTrafficBlockSize> Manager::Block(int index) {
    return traffic_[rt::TrafficSlot(index)];
}

void Manager::SendEntry(const rt::VarEntry& e) {
    std::vector<uint8_t> items;
    const bool block = e.type == rt::kVarBlock;
    rt::AppendUpdateItem(
        items, e, block ? std::span<const uint8_t>(Block(e.index)) : std::span<const uint8_t>());
    SendToAll(rt::kClassData, rt::kMsgUpdate, 1, items);
}

bool Manager::SetInteger(int index, int value) {
    if (index < 0 || index >= rt::STD_VAR_COUNT || table_[index].type != rt::kVarInteger)
        return false;
    table_[index].intValue = value;
    SendEntry(table_[index]);
    return true;
}

bool Manager::AddInteger(int index, int delta) {
    if (index < 0 || index >= rt::STD_VAR_COUNT || table_[index].type != rt::kVarInteger)
        return false;
    // The addition is done on unsigned values, so an overflowing sum wraps modulo 2^32 rather than
    // overflowing a signed int.
    return SetInteger(index, static_cast<int>(static_cast<unsigned>(table_[index].intValue) +
                                              static_cast<unsigned>(delta)));
}

bool Manager::SetReal(int index, double value) {
    if (index < 0 || index >= rt::STD_VAR_COUNT || table_[index].type != rt::kVarReal) return false;
    table_[index].realValue = value;
    SendEntry(table_[index]);
    return true;
}

bool Manager::AddReal(int index, double delta) {
    if (index < 0 || index >= rt::STD_VAR_COUNT || table_[index].type != rt::kVarReal) return false;
    return SetReal(index, table_[index].realValue + delta);
}

bool Manager::SetText(int index, std::string_view text) {
    if (index < 0 || index >= rt::STD_VAR_COUNT || table_[index].type != rt::kVarText) return false;
    rt::CopyText(table_[index].textValue, text);
    SendEntry(table_[index]);
    return true;
}

bool Manager::SetTrafficRecord(int block, int slot, const rt::TrafficRecord& record) {
    if ((block != rt::kTrafficAirborne && block != rt::kTrafficGround) || slot < 0 ||
        slot >= static_cast<int>(rt::kTrafficRecordsPerBlock))
        return false;
    rt::EncodeTrafficRecord(
        record,
        Block(block).subspan(slot * rt::kTrafficRecordSize).first<rt::kTrafficRecordSize>());
    SendEntry(table_[block]);
    return true;
}

bool Manager::ClearTraffic(int block) {
    if (block != rt::kTrafficAirborne && block != rt::kTrafficGround) return false;
    std::memset(Block(block).data(), 0, rt::kTrafficBlockSize);
    SendEntry(table_[block]);
    return true;
}

void Manager::SendText(int alarmClass, std::string_view text) {
    Log(rt::Format("Text to every node, class %d: %.*s\n", alarmClass,
                   static_cast<int>(text.size()), text.data()));
    SendToAll(rt::kClassControl, rt::kMsgText, 0, rt::BuildTextPayload(alarmClass, text), -1,
              rt::kTextAux);
}

void Manager::SendShutdown() {
    Log(rt::Format("Shutdown sent to %d node(s)\n", static_cast<int>(nodes_.size())));
    SendToAll(rt::kClassControl, rt::kMsgShutdown, 0, {});
}

void Manager::SendPlan(int32_t msgType, std::span<const uint8_t> payload) {
    rt::DatagramHeader h;
    h.msgClass = rt::kClassData;
    h.msgType = msgType;
    h.count = 1;
    // The plan goes through the same size check and storage as one received from a node, so later
    // registrations receive it too.
    h.from = rt::ManagerNodeId;  // no node has this id: every node receives it
    KeepPlan(h, payload);
}

}  // namespace cm
