// Readable forms of datagrams and records for traces and the network probe.
#pragma once

#include <span>
#include <string>

#include "runtime/traffic.h"
#include "runtime/transfer.h"
#include "runtime/vartable.h"
#include "runtime/wire.h"

namespace rt {

// One line: message name, sender, receiver, serial, length and the payload in
// readable form (update items "[index]=value" by the types of the table; texts;
// plan headers). Reads nothing past the payload.
std::string DescribeDatagram(const DatagramHeader& header, std::span<const uint8_t> payload,
                             const VarTable& types);

// "[index]=value" of one table entry.
std::string DescribeEntry(const VarEntry& entry);
std::string DescribePlanHeader(const PlanHeader& header);
std::string DescribePlanLeg(const PlanLeg& leg);
std::string DescribeTraffic(const TrafficRecord& record);

}  // namespace rt
