// chart: moving map; built for the right seat and, with CHART_LEFT, for the left.
#include "chart/program.h"

int main(int argc, char** argv) {
#ifdef CHART_LEFT
    return chart::RunChart(rt::Identity::ChartLeft, argc, argv);
#else
    return chart::RunChart(rt::Identity::ChartRight, argc, argv);
#endif
}
