// resview: shows a texture resource file in a sprite window: every texture with its
// name, page by page, and a page of the fonts in every colour and size. For people who
// re-skin the displays; headless (COCKPIT_HEADLESS, COCKPIT_SHOT) it saves the picture.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "d3d/display.h"
#include "d3d/fonts.h"
#include "d3d/graphics.h"
#include "d3d/textures.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sprites.h"
#include "platform/window.h"
#include "runtime/fixedtext.h"

namespace {

// Each texture page is a 6 by 4 grid, so it holds 24 textures.
constexpr int kColumns = 6, kRows = 4, kPerPage = kColumns * kRows;

// State shared by the drawing code, the key handler and main, kept in the single global g_view.
struct Viewer {
    std::string file;
    int page = 0;  // 0: the fonts; 1..: the textures
    // Counts the fonts page too: main sets it to 1 plus the number of texture pages once the file
    // is read.
    int pages = 1;
    d3d::DisplayWindow win;
};
Viewer g_view;

void Usage(FILE* to) {
    std::fputs(
        "usage: resview [--page N] [--size WxH] FILE.dat\n"
        "Shows the textures of a texture resource file with their names, 24 a page,\n"
        "and (page 0) the fonts of the file in every colour and size.\n"
        "Keys: Page Down / Right / Space next page, Page Up / Left previous page,\n"
        "Home the fonts, F2 the setup mode (move, resize, dim), Esc quits.\n"
        "Headless runs (COCKPIT_HEADLESS=1, COCKPIT_SHOT=DIR, COCKPIT_EXIT_AFTER=S)\n"
        "save the window's picture into DIR.\n",
        to);
}

// Texture names in the fonts' characters: upper case, others as "-".
std::string Printable(std::string_view name) {
    // Upper-cases letters and replaces anything outside the listed set, so "gauge_1.dds" becomes
    // "GAUGE-1.DDS".
    std::string out;
    for (char c : name) {
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool known = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                     std::strchr(".-=/+,<> ", u) != nullptr;
        out.push_back(known ? u : '-');
    }
    return out;
}

// Sizes are given as a fraction of the window width, so callers divide pixel sizes by the width.
void Text(int colour, float x, float y, std::string_view text, double size, bool left = true) {
    d3d::DrawFontText(colour, x, y, g_view.win, text, size,
                      left ? d3d::TextAlign::Left : d3d::TextAlign::Right);
}

void DrawFontsPage() {
    const float w = static_cast<float>(g_view.win.width), h = static_cast<float>(g_view.win.height);
    // Sizes that pick the small, medium and large sheets at this width.
    const double sizes[3] = {11.0 / w, 15.0 / w, 24.0 / w};
    const char* kSample = "ABCXYZ 0123456789 .-=/+,<> eefg";
    for (int s = 0; s < 3; ++s)
        for (int colour = 1; colour <= 6; ++colour) {
            // Line k = 6*s + colour - 1 runs from 0 to 17, putting lines from 0.88h down to
            // 0.115h, above the caption at 0.035h.
            const float y = h * (0.88f - 0.045f * (6 * s + colour - 1));
            // Even colours are passed negated.
            Text(colour % 2 == 0 ? -colour : colour, 0.04f * w, y, kSample, sizes[s]);
        }
    Text(2, 0.04f * w, 0.035f * h, "SMALL, MEDIUM AND LARGE SHEETS, EVEN COLOURS BOLD", 13.0 / w);
}

void DrawTexturePage() {
    const int ctx = g_view.win.context;
    const d3d::GraphicsContext* c = d3d::Context(ctx);
    const float w = static_cast<float>(g_view.win.width), h = static_cast<float>(g_view.win.height);
    // The top tenth of the height is left for the title. At 1024x768 a cell is about 170.7 by
    // 172.8 pixels.
    const float cellW = w / kColumns, cellH = (h * 0.9f) / kRows;
    // Page 1 starts at texture 0 and page 2 at texture 24; the loop stops early on the last,
    // partly filled page.
    const int first = (g_view.page - 1) * kPerPage;
    for (int i = first; i < std::min(first + kPerPage, c->textureCount); ++i) {
        const int col = (i - first) % kColumns, row = (i - first) / kColumns;
        const float cx = cellW * (col + 0.5f), top = h * 0.9f - cellH * row;
        const plat::TextureHandle t = c->textures[i].texture;
        // Clamping to 1 keeps the fit division finite for a texture that reports a zero size.
        const float tw = static_cast<float>(std::max(1, plat::TextureWidth(t)));
        const float th = static_cast<float>(std::max(1, plat::TextureHeight(t)));
        // The scale leaves 12 pixels across and 30 down for the label. A 256x256 texture in a
        // 170.7x172.8 cell gets min(0.62, 0.558) = 0.558, so it is drawn about 143 pixels square.
        const float fit = std::min((cellW - 12) / tw, (cellH - 30) / th);
        // The world transform is rebuilt for each texture so earlier cells' scale and offset don't
        // carry over.
        d3d::ResetWorld();
        d3d::ScaleWorld(tw * fit, th * fit);
        d3d::TranslateWorld(cx, top - 4 - th * fit / 2, 0.1f);
        d3d::SetTextureWindow(ctx, i, 0, 0, 1, 1);
        d3d::DrawTexture(ctx, i);
        const std::string label = rt::Format("%d ", i) + Printable(rt::TextOf(c->textures[i].name));
        // Long labels shrink to fit the cell, but never above 12 pixels. With a 170.7 cell, a
        // 7-character label gets 23.2, capped to 12, and a 30-character label gets about 5.4.
        const double size = std::min(0.95 * cellW / std::max<size_t>(label.size(), 1), 12.0) / w;
        Text(1, cx - cellW * 0.45f, top - 14 - th * fit, label, size);
    }
}

void DrawFrame() {
    d3d::DisplayWindow& win = g_view.win;
    const int ctx = win.context;
    // Sprites are drawn between the Begin and End calls, which close in reverse order before the
    // frame is presented.
    d3d::ClearFrame(ctx);
    d3d::BeginSpriteFrame(ctx);
    d3d::BeginSprites(ctx);
    // In setup mode its screen replaces the title and page.
    if (win.mode == d3d::kModeSetup) {
        d3d::DrawSetupScreen(win);
    } else {
        const std::string title = Printable(g_view.file) +
                                  rt::Format("  PAGE %d/%d", g_view.page, g_view.pages - 1) +
                                  rt::Format("  %d TEXTURES", d3d::Context(ctx)->textureCount);
        Text(-2, 0.02f * win.width, 0.965f * win.height, title, 14.0 / win.width);
        if (g_view.page == 0)
            DrawFontsPage();
        else
            DrawTexturePage();
    }
    d3d::EndSprites(ctx);
    d3d::EndSpriteFrame(ctx);
    d3d::PresentFrame(ctx);
}

void NormalKey(d3d::DisplayWindow& win, int vk) {
    namespace vk_ = plat::vk;
    switch (vk) {
        case vk_::Escape:
            plat::PostQuitMessage(0);
            break;
        case vk_::F2:
            d3d::EnterSetupMode(win);
            break;
        case vk_::Next:
        case vk_::Right:
        case vk_::Space:
            // Both directions clamp, so the page stays within 0..pages-1.
            g_view.page = std::min(g_view.page + 1, g_view.pages - 1);
            break;
        case vk_::Prior:
        case vk_::Left:
            g_view.page = std::max(g_view.page - 1, 0);
            break;
        case vk_::Home:
            g_view.page = 0;
            break;
        default:
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    plat::SetCommandLine(argc, argv);
    plat::InstallStopSignals();
    int width = 1024, height = 768;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--page" && i + 1 < argc) {
            // Negative numbers become 0; a page past the end is clamped once the texture count is
            // known.
            g_view.page = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--size" && i + 1 < argc) {
            // Both numbers must parse and each must be at least 100, otherwise the run exits with
            // code 2.
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 100 ||
                height < 100) {
                std::fprintf(stderr, "resview: --size wants WxH, at least 100x100\n");
                return 2;
            }
        } else if (a == "-rx") {
            // a restart after a size change in setup mode
        } else if (!a.empty() && a[0] != '-' && g_view.file.empty()) {
            g_view.file = a;
        } else {
            std::fprintf(stderr, "resview: unknown argument \"%s\"\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if (g_view.file.empty()) {
        Usage(stderr);
        return 2;
    }
    if (!plat::FileExists(g_view.file)) {
        std::fprintf(stderr, "resview: cannot read %s\n", g_view.file.c_str());
        return 1;
    }
    d3d::DisplayWindow& win = g_view.win;
    win.x = 40;
    win.y = 40;
    win.width = width;
    win.height = height;
    // When there is no slash, rfind gives npos and npos + 1 wraps to 0, so the whole name is kept.
    // "/x/cockpit.dat" gives the stem "cockpit".
    std::string stem = g_view.file.substr(g_view.file.rfind('/') + 1);
    stem = stem.substr(0, stem.find('.'));
    // The class name holds the page as given on the command line, before clamping, for example
    // "ResView-cockpit-0".
    const std::string cls = "ResView-" + stem + "-" + std::to_string(g_view.page);
    if (!d3d::CreateDisplayWindow(win, cls.c_str(), "resview")) {
        std::fprintf(stderr, "resview: cannot open a window\n");
        return 1;
    }
    if (d3d::InitDirect3D(win) < 0 || !d3d::ReadResFile(win.context, win, g_view.file)) {
        std::fprintf(stderr, "resview: cannot show %s\n", g_view.file.c_str());
        return 1;
    }
    d3d::InitFonts(win.context);
    const int count = d3d::Context(win.context)->textureCount;
    // This is the fonts page plus the rounded-up texture pages. With 50 textures it is 1 + 3 = 4,
    // so pages run 0..3 and page 3 shows textures 48 and 49.
    g_view.pages = 1 + (count + kPerPage - 1) / kPerPage;
    g_view.page = std::min(g_view.page, g_view.pages - 1);
    std::fprintf(stderr, "resview: %d textures of %s\n", count, g_view.file.c_str());

    const d3d::WindowKeyHandlers handlers{&NormalKey, nullptr};
    int code = 0;
    bool running = true;
    while (running) {
        plat::Event ev;
        // All waiting events are handled before each frame. A Quit event ends the loop, and its
        // code becomes the exit code.
        while (plat::PeekEvent(ev)) {
            if (ev.type == plat::EventType::Quit) {
                code = ev.code;
                running = false;
                break;
            }
            // Events for other windows are dropped. Events the display code does not handle go to
            // the default handler.
            if (ev.window == win.handle && !d3d::DisplayWindowProc(win, ev, handlers))
                plat::DefaultWindowProc(ev);
        }
        if (!running) break;
        DrawFrame();
        // Redrawing every pass with a 50 ms sleep gives at most about 20 frames a second.
        plat::SleepMs(50);
    }
    // The context is released before the exit hooks run.
    d3d::ReleaseContext(win.context);
    plat::RunExitHooks();
    return code;
}
