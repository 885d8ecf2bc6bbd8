// How the annunciator reads and writes shared variables: the program uses the node's
// table; tests put a table of their own behind the same calls.
#pragma once

#include <string>

namespace annun {

class VarAccess {
  public:
    virtual ~VarAccess() = default;
    virtual bool Ready() = 0;
    virtual int GetInt(int index) = 0;
    virtual double GetReal(int index) = 0;
    // The text of variable 292 (the aircraft type).
    virtual std::string GetText() = 0;
    // Stores the value and sends it to the manager.
    virtual void SetInt(int index, int value) = 0;
};

// A real variable as the integer a screen shows: truncated, kept within +-999999999
// (so any value from the network converts safely), NaN as 0.
int TruncToInt(double value);

// The node's shared variable table (GetCRi, GetCRd, GetCRc, SetCRi).
VarAccess& NodeVars();

}  // namespace annun
