// The chart program: start-up, window, keys, setup mode and the map-update thread.
#pragma once

#include "runtime/identity.h"

namespace chart {

// Runs the chart of the seat until the quit message; its exit code.
int RunChart(rt::Identity seat, int argc, char** argv);

}  // namespace chart
