// The cdu program: start-up, the frame drawn ten times a second, and the message loop.
#pragma once

namespace cdu {

int RunCdu(int argc, char** argv);

}  // namespace cdu
