// The flipdeck program: start-up, the render loop and the board thread.
#pragma once

namespace flip {

int RunFlipdeck(int argc, char** argv);

}  // namespace flip
