// The RADIOS page (OPTIONS sub-page 5): the COM, NAV and ADF frequencies of the simulator's
// radios, new ones entered from the scratchpad and the standby swaps. The page reads the
// tuned values from the shared variables and writes changes into the variables the
// simulator takes them from, so nothing changes on screen until the simulator answers.
#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include "cdu/cdustate.h"
#include "cdu/pageframe.h"
#include "cdu/pages/options.h"
#include "cdu/radiofreq.h"
#include "runtime/fixedtext.h"
#include "runtime/netnode.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {

constexpr int kSimLinkVar = 270, kInterfaceLinkVar = 271;
constexpr int kAdf1Var = 258, kAdf2Var = 259;

// A COM or NAV radio: the variables it is read from and those its changes go to.
struct Radio {
    const char* activeLabel;
    const char* standbyLabel;
    int active, standby;        // read, MHz
    int setActive, setStandby;  // written, BCD
    bool com;
};
constexpr Radio kCom1{"COM1 ACT", "COM1 STBY", 86, 88, 297, 116, true};
constexpr Radio kCom2{"COM2 ACT", "COM2 STBY", 87, 89, 298, 117, true};
constexpr Radio kNav1{"NAV1 ACT", "NAV1 STBY", 27, 30, 126, 114, false};
constexpr Radio kNav2{"NAV2 ACT", "NAV2 STBY", 66, 73, 127, 115, false};

// The radio and the line (active or standby) of line-select keys 1..4 and 7..10.
struct RadioLine {
    const Radio* radio;
    bool standby;
};
RadioLine LineOf(int key) {
    const Radio* radios[] = {&kCom1, &kCom2, &kNav1, &kNav2};
    const int slot = key <= 6 ? key - 1 : key - 3;  // 0..7: 1L..4L, then 1R..4R
    return {radios[slot / 2], slot % 2 == 1};
}

void DisplayRadios() {
    DrawTitle("RADIOS");
    DrawPageCounter(1, 1);
    for (int key : {1, 2, 3, 4, 7, 8, 9, 10}) {
        const RadioLine line = LineOf(key);
        const Radio& r = *line.radio;
        const Side side = key <= 6 ? Side::Left : Side::Right;
        const int row = key <= 6 ? key : key - 6;
        DrawLine(side, line.standby ? r.standbyLabel : r.activeLabel, RowSize::Small, row);
        DrawLine(
            side,
            MhzText(rt::GetCRd(line.standby ? r.standby : r.active), r.com ? "%07.3f" : "%06.2f"),
            RowSize::Large, row);
    }
    for (const auto& [side, label, var] : {std::tuple{Side::Left, "ADF1 ACT", kAdf1Var},
                                           std::tuple{Side::Right, "ADF2 ACT", kAdf2Var}}) {
        const int tenths = rt::GetCRi(var);
        DrawLine(side, label, RowSize::Small, 5);
        DrawLine(side, tenths != 0 ? rt::Format("%6.1f", tenths / 10.0) : std::string("eeee"),
                 RowSize::Large, 5);
    }
    DrawSeparator();
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

// Both links to the simulator up and the node connected to the manager.
bool SimulatorLinked() {
    return rt::GetCRi(kSimLinkVar) != 0 && rt::GetCRi(kInterfaceLinkVar) != 0 && rt::Connected();
}

// "S": the active variable to set gets the standby value and the standby one the active.
void Swap(const Radio& r) {
    const auto toActive = FrequencyBcdOfMhz(rt::GetCRd(r.standby));
    const auto toStandby = FrequencyBcdOfMhz(rt::GetCRd(r.active));
    if (!toActive || !toStandby) return WriteErrorPad("INVALID FREQ");
    rt::SetCRi(r.setActive, *toActive);
    rt::SetCRi(r.setStandby, *toStandby);
    ClearScratchpad();
}

void EnterFrequency(const RadioLine& line, std::string_view entry) {
    const Radio& r = *line.radio;
    std::optional<int32_t> hundredths;
    if (r.com) {
        // The BCD holds 10 kHz steps: a 25 kHz channel loses its last 5 kHz.
        if (const auto khz = ComFrequencyKhz(entry)) hundredths = *khz / 10;
    } else {
        hundredths = NavFrequency(entry);
    }
    if (!hundredths) return WriteErrorPad("INVALID FREQ");
    rt::SetCRi(line.standby ? r.setStandby : r.setActive, FrequencyBcd(*hundredths));
    ClearScratchpad();
}

void EnterAdf(int var, std::string_view entry) {
    const auto tenths = AdfFrequency(entry);
    if (!tenths) return WriteErrorPad("INVALID FREQ");
    rt::SetCRi(var, *tenths);
    ClearScratchpad();
}

void RadiosLineSelect(int key) {
    if (key == 6) {
        Cdu().OptionsSubPage = 1;
        return;
    }
    if (!SimulatorLinked()) return WriteErrorPad("NO SIM CON");
    const std::string entry(ScratchpadText());
    if (entry.empty() || key == 12) return;
    if (key == 5 || key == 11) return EnterAdf(key == 5 ? kAdf1Var : kAdf2Var, entry);
    const RadioLine line = LineOf(key);
    if (entry == "S") return Swap(*line.radio);
    EnterFrequency(line, entry);
}

}  // namespace

extern const OptionsSubPageRecord kRadiosSubPage{
    .subPage = 5, .display = &DisplayRadios, .lineSelect = &RadiosLineSelect};

}  // namespace cdu
