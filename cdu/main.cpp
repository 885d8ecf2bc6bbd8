// cdu: control display unit of the flight management computer.
#include "cdu/program.h"

int main(int argc, char** argv) {
    return cdu::RunCdu(argc, argv);
}
