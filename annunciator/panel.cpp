/*
 * Paints the lamp panel and the command pages from a set of button pictures. LoadButtonImages
 * loads one picture per ButtonImage, and DrawButton stretches part of a picture to a button's
 * size, caching each stretched copy in art.scaled so that later paints only copy it. PaintPanel
 * clamps the geometry, fills the uncovered background, then evaluates and draws each listed lamp
 * with its legend, and adds the setup overlay in mode 2. ApplySetupKey turns setup keys into moves
 * of the window position. PaintCmdPage draws the current command page and records which page was
 * painted.
 */
#include "annunciator/panel.h"

#include <cmath>

#include "platform/files.h"
#include "platform/window.h"
#include "runtime/fixedtext.h"

namespace annun {

namespace {

// images is indexed in ButtonImage order, the same order ButtonFileName uses.
plat::SurfaceHandle Picture(const ButtonArt& art, ButtonImage which) {
    return art.images[static_cast<size_t>(which)].get();
}

bool SameRect(plat::CanvasRect a, plat::CanvasRect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Draws the text unless there is no font to draw it with (a font size of 0 makes none).
void Text(plat::SurfaceHandle s, plat::FontHandle font, int x, int y, std::string_view text) {
    if (font != nullptr) plat::DrawText(s, font, x, y, text, kInk);
}

}  // namespace

// The order must follow ButtonImage, since both this table and art.images are indexed by it.
const char* ButtonFileName(ButtonImage image) {
    static constexpr std::array<const char*, static_cast<size_t>(ButtonImage::Count)> kNames{
        "GrayCmdButton.png", "RedCmdButton.png", "YellowCmdButton.png", "GreenCmdButton.png",
        "GrayButton.png",    "GreenButton.png",  "RedButton.png",       "BlueButton.png",
        "OrangeButton.png",  "SiennaButton.png", "VioletButton.png",    "YellowButton.png"};
    return kNames[static_cast<size_t>(image)];
}

bool LoadButtonImages(const std::string& dir, ButtonArt& art, std::string& missing) {
    // The cache is cleared because its copies were made from the old pictures. Loading stops at
    // the first missing file and reports its name; the slots before it have already been replaced.
    art.scaled.clear();
    for (size_t i = 0; i < art.images.size(); ++i) {
        const char* name = ButtonFileName(static_cast<ButtonImage>(i));
        art.images[i].reset(plat::LoadSurface(plat::JoinPath(dir, name)));
        if (!art.images[i]) {
            missing = name;
            return false;
        }
    }
    return true;
}

void DrawButton(plat::SurfaceHandle surface, ButtonArt& art, ButtonImage image,
                plat::CanvasRect dst, plat::CanvasRect src) {
    plat::SurfaceHandle from = Picture(art, image);
    // A zero or negative size draws nothing.
    if (dst.width <= 0 || dst.height <= 0) return;
    plat::SurfaceHandle scaled = nullptr;
    // A cached copy matches on picture, target size and source rectangle; any change in size makes
    // a new entry.
    for (const ButtonArt::Scaled& s : art.scaled)
        if (s.image == image && s.width == dst.width && s.height == dst.height &&
            SameRect(s.src, src))
            scaled = s.picture.get();
    if (scaled == nullptr) {
        // Named as its picture, so that the trace shows which button was painted.
        plat::SurfacePtr made(plat::CreateSurface(dst.width, dst.height, plat::SurfaceName(from)));
        if (!made) {  // larger than a picture can be: stretched straight into the target
            plat::StretchRect(surface, dst, from, src);
            return;
        }
        plat::StretchRect(made.get(), {0, 0, dst.width, dst.height}, from, src);
        scaled = made.get();
        art.scaled.push_back({image, src, dst.width, dst.height, std::move(made)});
    }
    plat::CopyRect(surface, dst.x, dst.y, dst.width, dst.height, scaled, 0, 0);
}

// kGreen, kWhite and any unknown value all use the green picture.
ButtonImage LampImage(int colour) {
    switch (colour) {
        case kRed:
            return ButtonImage::Red;
        case kBlue:
            return ButtonImage::Blue;
        case kYellow:
            return ButtonImage::Yellow;
        case kGray:
            return ButtonImage::Gray;
        case kOrange:
            return ButtonImage::Orange;
        case kViolet:
            return ButtonImage::Violet;
        case kSienna:
            return ButtonImage::Sienna;
        default:
            return ButtonImage::Green;
    }
}

ButtonImage CmdButtonImage(CmdImage image) {
    switch (image) {
        case CmdImage::Green:
            return ButtonImage::GreenCmd;
        case CmdImage::Yellow:
            return ButtonImage::YellowCmd;
        case CmdImage::Red:
            return ButtonImage::RedCmd;
        default:
            return ButtonImage::GrayCmd;
    }
}

// Places fill the grid column by column. Example: with 10 rows, 200 by 100 buttons, place 23 is
// column 2, row 3, at (400, 300). Clamping rows to at least 1 avoids a division by zero.
Cell GridCell(const PanelSettings& s, int place) {
    const int rows = std::max(s.rows, 1);
    return {(place / rows) * s.buttonWidth, (place % rows) * s.buttonHeight};
}

int LegendLeft(const PanelSettings& s, int x, int horizAdj, size_t chars) {
    // The legend is centred by estimating 4.8 px per character at font size 20. Example: size 16
    // gives scale 0.8, so 10 characters give 38, and the text starts at x + adj + 100 - 38.
    const double scale = s.fontSize / 20.0;
    return x + horizAdj + s.buttonWidth / 2 - static_cast<int>(std::trunc(chars * 4.8 * scale));
}

namespace {

// The background where no lamp covers it: the lamps' copies replace every pixel of their
// cells, so a full grid leaves only the border and what lies beyond the grid.
void FillBackground(plat::SurfaceHandle surface, const PanelSettings& s) {
    const int w = plat::SurfaceWidth(surface), h = plat::SurfaceHeight(surface);
    // The grid counts as full only when every column is complete. Otherwise the whole surface is
    // filled.
    const int count = std::clamp(s.lampCount, 0, kMaxLamps);
    const bool fullGrid = count > 0 && s.rows > 0 && count % s.rows == 0 && s.border >= 0 &&
                          s.buttonWidth > 0 && s.buttonHeight > 0;
    if (!fullGrid) {
        plat::FillRect(surface, {0, 0, w, h}, kBackground);
        return;
    }
    // Example: border 5, 60 lamps, 10 rows and 200 by 100 buttons give right 1205 and bottom 1005;
    // the four strips around that area are filled.
    const int right = s.border + (count / s.rows) * s.buttonWidth;
    const int bottom = s.border + s.rows * s.buttonHeight;
    plat::FillRect(surface, {0, 0, w, s.border}, kBackground);
    plat::FillRect(surface, {0, bottom, w, h - bottom}, kBackground);
    plat::FillRect(surface, {0, s.border, s.border, bottom - s.border}, kBackground);
    plat::FillRect(surface, {right, s.border, w - right, bottom - s.border}, kBackground);
}

}  // namespace

PanelSettings PaintingGeometry(const PanelSettings& settings) {
    PanelSettings s = settings;
    // Sizes and the font size are clamped to 0..kMaxPaintPixels, and offsets to ±kMaxPaintPixels.
    // Rows are not clamped here, but GridCell guards against zero rows.
    auto keep = [](int& v, int low) { v = std::clamp(v, low, kMaxPaintPixels); };
    keep(s.buttonWidth, 0);
    keep(s.buttonHeight, 0);
    keep(s.border, -kMaxPaintPixels);
    keep(s.verticalCentering, -kMaxPaintPixels);
    keep(s.fontSize, 0);
    return s;
}

void PaintPanel(plat::SurfaceHandle surface, const PanelPaint& p) {
    const PanelSettings s = PaintingGeometry(*p.settings);
    FillBackground(surface, s);
    // The yellow picture's size serves as the reference for every colour; the source rectangle
    // trims 5 px from each side and 10 px from the top and bottom.
    plat::SurfaceHandle reference = Picture(*p.art, ButtonImage::Yellow);
    const int iw = plat::SurfaceWidth(reference), ih = plat::SurfaceHeight(reference);
    const int count = std::clamp(s.lampCount, 0, kMaxLamps);
    for (int i = 0; i < count; ++i) {
        const int entry = p.list->entries[static_cast<size_t>(i)];
        // A negative entry paints the one shared blank lamp.
        AnnunLamp& lamp = entry < 0 ? *p.blank : (*p.lamps)[static_cast<size_t>(entry)];
        // Lamps are evaluated during painting, so flashing and blinking advance once per paint,
        // and a lamp listed in two places advances twice.
        EvaluateLamp(lamp, *p.ctx);
        const Cell c = GridCell(s, i);
        DrawButton(surface, *p.art, LampImage(lamp.colour),
                   {c.x + s.border, c.y + s.border, s.buttonWidth, s.buttonHeight},
                   {5, 10, iw - 10, ih - 20});
        const std::string_view legend = rt::TextOf(lamp.legend);
        const int adj = std::clamp(lamp.horizAdj, -kMaxPaintPixels, kMaxPaintPixels);
        Text(surface, p.legendFont, LegendLeft(s, c.x, adj, legend.size()),
             c.y + s.verticalCentering, legend);
    }
    if (p.setup->mode == 2) SetupScreen(surface, p.setupFont, s, *p.setup);
}

void SetupScreen(plat::SurfaceHandle surface, plat::FontHandle font, const PanelSettings& s,
                 const SetupState& setup) {
    const int cx = plat::SurfaceWidth(surface) / 2, cy = plat::SurfaceHeight(surface) / 2;
    // The setup box is 300 by 200 px, centred on the surface.
    const int top = cy - 100, left = cx - 150;
    plat::FillRect(surface, {left, top, 300, 200}, kSetupBox);
    Text(surface, font, cx - 20, top + 10, "SETUP");
    Text(surface, font, left + 50, top + 30, "XLOC");
    Text(surface, font, left + 50, top + 46, "YLOC");
    Text(surface, font, left + 200, top + 30, rt::Format("%d", s.winx));
    Text(surface, font, left + 200, top + 46, rt::Format("%d", s.winy));
    struct Line {
        const char* what;
        const char* key;
    };
    static constexpr std::array<Line, 5> kLines{{{"Move Left", "Left Arrow"},
                                                 {"Move Right", "Right Arrow"},
                                                 {"Move Down", "Down Arrow"},
                                                 {"Move Up", "Up Arrow"},
                                                 {"Done", "F2"}}};
    int y = top + 62;
    for (const Line& l : kLines) {
        Text(surface, font, left + 50, y, l.what);
        Text(surface, font, left + 200, y, l.key);
        y += 16;
    }
    // The save line appears only after the window has been moved.
    if (setup.moved) {
        Text(surface, font, left + 50, top + 142, "Save Parameters");
        Text(surface, font, left + 200, top + 142, "F3");
    }
    Text(surface, font, cx - 125, top + 158, "TO TERMINATE PROGRAM: EXIT SETUP");
    Text(surface, font, cx - 80, top + 174, "THEN PRESS ESCAPE");
}

SetupKey ApplySetupKey(SetupState& setup, int vk, int& x, int& y) {
    // Digits 1 to 9 set the step size and are checked before any movement key.
    if (vk >= '1' && vk <= '9') {
        setup.moveStep = vk - '0';
        return SetupKey::None;
    }
    int dx = 0, dy = 0;
    switch (vk) {
        case plat::vk::Left:
        case 'A':
            dx = -setup.moveStep;
            break;
        case plat::vk::Right:
        case 'D':
            dx = setup.moveStep;
            break;
        case plat::vk::Up:
        case 'W':
            dy = -setup.moveStep;
            break;
        case plat::vk::Down:
        case 'S':
            dy = setup.moveStep;
            break;
        case plat::vk::Add:
        case plat::vk::Subtract:
        case plat::vk::OemPlus:
        case plat::vk::OemMinus:
            return SetupKey::Info;
        case plat::vk::F3:
            return SetupKey::Save;
        default:
            return SetupKey::None;
    }
    // Moves the caller's position by the step. Example: step 5 and 'A' give x - 5, and moved is
    // set so the save line appears.
    x += dx;
    y += dy;
    setup.moved = true;
    return SetupKey::Moved;
}

void PaintCmdPage(plat::SurfaceHandle surface, CmdPages& pages, VarAccess& vars, ButtonArt& art,
                  plat::FontHandle font) {
    plat::FillRect(surface, {0, 0, plat::SurfaceWidth(surface), plat::SurfaceHeight(surface)},
                   kBackground);
    plat::SurfaceHandle reference = Picture(art, ButtonImage::GrayCmd);
    // This page's source rectangle starts 5 px left and 10 px down, and its size is the
    // reference's size less 5 and 10.
    const plat::CanvasRect src{5, 10, plat::SurfaceWidth(reference) - 5,
                               plat::SurfaceHeight(reference) - 10};
    CmdPage& page = Page(pages, pages.current);
    const CmdButton& header = page[0];
    DrawButton(surface, art, CmdButtonImage(header.image),
               {header.left, header.top, header.width, header.height}, src);
    for (const HeaderExtra& extra : HeaderExtras(pages.current, header, vars))
        if (!extra.text.empty()) Text(surface, font, extra.x, extra.y, extra.text);
    const std::string_view title = rt::TextOf(header.label);
    // The title is centred by estimating 7.5 px per character, 40 px above the header's bottom.
    Text(surface, font,
         header.left + header.width / 2 - static_cast<int>(std::trunc(title.size() * 7.5)),
         header.bottom - 40, title);
    // Buttons follow the header, starting at index 1, until the list ends or an entry has a
    // negative id.
    for (size_t i = 1; i < page.size() && page[i].id >= 0; ++i) {
        const CmdButton& b = page[i];
        DrawButton(surface, art, CmdButtonImage(b.image), {b.left, b.top, b.width, b.height}, src);
        const std::string_view label = rt::TextOf(b.label);
        Text(surface, font, b.left - static_cast<int>(label.size()) * 4 + 65, b.bottom - 60, label);
    }
    // Records the ShownPage result for the page just painted.
    pages.painted = ShownPage(pages, vars);
}

}  // namespace annun
