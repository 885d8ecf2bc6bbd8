// What the INIT/REF pages share with the take-off pages.
#pragma once

#include <string>

namespace cdu {

// The outside air temperature, °F.
constexpr int kOatVar = 4;

// "%3dfF %4dfC": the temperature in whole degrees Fahrenheit and Celsius, each cut
// toward zero (f is the degree mark). A value that is no number shows 0; a huge one is
// held within +-999999999 before it becomes a whole number.
std::string OatText(double fahrenheit);

}  // namespace cdu
