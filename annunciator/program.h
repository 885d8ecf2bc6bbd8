// The annunciator program: start-up in its order, the panel and command windows, the
// watch and refresh threads, and the message loop.
#pragma once

#include "runtime/identity.h"

namespace annun {

int RunAnnunciator(const rt::ProgramIdentity& identity, int argc, char** argv);

}  // namespace annun
