// STATS (OPTIONS sub-page 7): the network node's counters, from the copy that the node
// hands out under its own lock, so that a frame never reads them while the receive thread
// counts.
#include "cdu/cdustate.h"
#include "cdu/pageframe.h"
#include "cdu/pages/options.h"
#include "runtime/fixedtext.h"
#include "runtime/netnode.h"

namespace cdu {

namespace {

void DisplayStats() {
    const rt::NetStats stats = rt::GetNetStats();
    DrawTitle("ORBENA STATS");
    DrawLine(Side::Left, rt::Format("MSD SERIALS - %d", stats.serialErrors), RowSize::Large, 1);
    DrawLine(Side::Left, rt::Format("TOT MSGS - %d", stats.received), RowSize::Large, 2);
    DrawLine(Side::Left, rt::Format("REG REQS - %d", stats.registrations), RowSize::Large, 3);
    DrawLine(Side::Left, rt::Format("REG ACKS - %d", stats.addressReplies), RowSize::Large, 4);
    DrawLine(Side::Right, rt::Format("%d - DCON CNT", stats.disconnections), RowSize::Large, 1);
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

void StatsKey(int key) {
    if (key == 6) Cdu().OptionsSubPage = 1;
}

}  // namespace

extern const OptionsSubPageRecord kStatsSubPage{
    .subPage = 7, .display = &DisplayStats, .lineSelect = &StatsKey};

}  // namespace cdu
