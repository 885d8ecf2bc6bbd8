// The panel window's picture: the lamp grid painted column by column with its legends,
// the setup box, the twelve button pictures, and the keys of the setup mode.
#pragma once

#include <array>
#include <string>
#include <vector>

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

// The twelve pictures, and each part of one that is painted stretched, kept stretched to the
// size it is painted at: a paint copies it instead of stretching the picture anew (the result
// differs from a fresh stretch only by the rounding of a few pixels).
struct ButtonArt {
    ButtonImages images;
    struct Scaled {
        ButtonImage image;
        plat::CanvasRect src;
        int width, height;
        plat::SurfacePtr picture;
    };
    std::vector<Scaled> scaled;
};

const char* ButtonFileName(ButtonImage image);
// Loads all twelve from the folder; false with the name of the first that failed.
bool LoadButtonImages(const std::string& dir, ButtonArt& art, std::string& missing);
// Paints the `src` part of the picture stretched over `dst` (halftone).
void DrawButton(plat::SurfaceHandle surface, ButtonArt& art, ButtonImage image,
                plat::CanvasRect dst, plat::CanvasRect src);
// The lamp picture of a colour (green for a code without a picture of its own).
ButtonImage LampImage(int colour);
ButtonImage CmdButtonImage(CmdImage image);

constexpr uint32_t kBackground = plat::Rgb(100, 100, 100);
constexpr uint32_t kSetupBox = plat::Rgb(160, 180, 160);
constexpr uint32_t kInk = plat::Rgb(0, 0, 0);

// Sizes and shifts beyond this many pixels lie outside any window: painting takes them as
// this, so that no place of the grid is out of an int's range.
constexpr int kMaxPaintPixels = 16384;
// The settings with the grid's sizes and shifts kept within kMaxPaintPixels.
PanelSettings PaintingGeometry(const PanelSettings& settings);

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
    ButtonArt* art = nullptr;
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

// The command window's picture from the current page (the pages' lock held by the caller);
// what it shows is kept in the pages' `painted`.
void PaintCmdPage(plat::SurfaceHandle surface, CmdPages& pages, VarAccess& vars, ButtonArt& art,
                  plat::FontHandle font);

}  // namespace annun
