// The panel window's picture: the lamp grid painted column by column with its legends,
// the setup box, the twelve button pictures, and the keys of the setup mode.
#pragma once

#include <array>
#include <string>

#include "annunciator/cmdpages.h"
#include "annunciator/config.h"
#include "annunciator/lamps.h"
#include "platform/canvas.h"

namespace annun {

// The button pictures in the order they are loaded (and reported when missing).
enum class ButtonImage {
    GrayCmd,
    RedCmd,
    YellowCmd,
    GreenCmd,
    Gray,
    Green,
    Red,
    Blue,
    Orange,
    Sienna,
    Violet,
    Yellow,
    Count
};
using ButtonImages = std::array<plat::SurfacePtr, static_cast<size_t>(ButtonImage::Count)>;

const char* ButtonFileName(ButtonImage image);
// Loads all twelve from the folder; false with the name of the first that failed.
bool LoadButtonImages(const std::string& dir, ButtonImages& images, std::string& missing);
// The lamp picture of a colour (green for a code without a picture of its own).
ButtonImage LampImage(int colour);
ButtonImage CmdButtonImage(CmdImage image);

constexpr uint32_t kBackground = plat::Rgb(100, 100, 100);
constexpr uint32_t kSetupBox = plat::Rgb(160, 180, 160);
constexpr uint32_t kInk = plat::Rgb(0, 0, 0);

// Where the grid puts place i: filled column by column, top to bottom.
struct Cell {
    int x = 0, y = 0;  // without the border
};
Cell GridCell(const PanelSettings& s, int place);
// The legend's left edge in a cell at x.
int LegendLeft(const PanelSettings& s, int x, int horizAdj, size_t chars);

struct SetupState {
    int mode = 1;  // 1 normal, 2 setup
    int moveStep = 5;
    bool moved = false;
};

// What one paint of the panel needs.
struct PanelPaint {
    const PanelSettings* settings = nullptr;
    const PanelList* list = nullptr;
    LampTable* lamps = nullptr;
    AnnunLamp* blank = nullptr;
    LampContext* ctx = nullptr;
    const ButtonImages* images = nullptr;
    plat::FontHandle legendFont = nullptr;
    plat::FontHandle setupFont = nullptr;
    const SetupState* setup = nullptr;
};

// Evaluates every shown lamp and paints the panel into the picture (of the window's size).
void PaintPanel(plat::SurfaceHandle surface, const PanelPaint& paint);
void SetupScreen(plat::SurfaceHandle surface, plat::FontHandle font, const PanelSettings& s,
                 const SetupState& setup);

enum class SetupKey { None, Moved, Info, Save };
// A key down in the setup mode: a step, a move of the position, or what the key asks.
SetupKey ApplySetupKey(SetupState& setup, int vk, int& x, int& y);

// The command window's picture from the current page (the pages' lock held by the caller).
void PaintCmdPage(plat::SurfaceHandle surface, CmdPages& pages, VarAccess& vars,
                  const ButtonImages& images, plat::FontHandle font);

}  // namespace annun
