// flipdeck: split-flap board of the simulator's traffic.
#include "flipdeck/program.h"

int main(int argc, char** argv) {
    return flip::RunFlipdeck(argc, argv);
}
