/*
 * Puts the node's shared variable table behind VarAccess, with one shared instance, and converts
 * reals to the integers a screen shows.
 */
#include "annunciator/vars.h"

#include <algorithm>
#include <cmath>

#include "runtime/vartable.h"

namespace annun {

namespace {

class RuntimeVars : public VarAccess {
  public:
    bool Ready() override { return rt::TableReady(); }
    int GetInt(int index) override { return rt::GetCRi(index); }
    double GetReal(int index) override { return rt::GetCRd(index); }
    std::string GetText() override { return rt::GetCRc(); }
    void SetInt(int index, int value) override { rt::SetCRi(index, value); }
};

}  // namespace

// Clamps before casting, so no value overflows the cast. Examples: 3.9 gives 3, -3.9 gives -3,
// 1e12 gives 999999999, and infinity gives the clamp bound.
int TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -999999999.0, 999999999.0));
}

VarAccess& NodeVars() {
    // Made on the first call; every caller gets the same object.
    static RuntimeVars vars;
    return vars;
}

}  // namespace annun
