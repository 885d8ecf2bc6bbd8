// annunciator: lamp panel; built for the left seat and, with ANNUNCIATOR_RIGHT, the right.
#include "annunciator/program.h"

#ifdef ANNUNCIATOR_RIGHT
constexpr rt::Identity kSeat = rt::Identity::AnnunRight;
#else
constexpr rt::Identity kSeat = rt::Identity::AnnunLeft;
#endif

int main(int argc, char** argv) {
    return annun::RunAnnunciator(rt::IdentityOf(kSeat), argc, argv);
}
