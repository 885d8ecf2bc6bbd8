// artgen: draws every picture and sound of the suite into a run folder per program.
//   <out>/cdu/            (CDUData.dat, packed afterwards by respack)
//   <out>/flipdeck/       Plx2.xrm (hlxflapw.dat, hlxflapy.dat packed by respack)
//   <out>/annunciator/    the twelve button pictures, Annun.wav, horn1.wav
//   <out>/chart/          Airplane.png, AirportDot.png, WaypointDot.png, NavAidDot.png,
//                         bcmtz.rls, bcmtzt.rls
//   <out>/stage/          the PNG files of the resource files and their lists
//                         (CDUData.list, hlxflapw.list, hlxflapy.list: "name<TAB>file", files
//                         relative to the list's folder)
#include <cstdio>
#include <cstring>
#include <string>

#include "artgen.h"
#include "platform/files.h"

namespace {

void Usage(FILE* to) {
    std::fputs(
        "usage: artgen --out DIR\n"
        "Draws the fonts, bezels, lights, split flaps, board backgrounds, button\n"
        "pictures, chart symbols and sounds of the cockpit display suite into DIR\n"
        "(one folder per program) and writes the lists of pictures that respack\n"
        "packs into CDUData.dat, hlxflapw.dat and hlxflapy.dat (DIR/stage/*.list).\n"
        "The output is the same, byte for byte, on every run.\n",
        to);
}

// Files are named relative to the list's folder, so the list is the same wherever the
// output goes.
bool WriteList(const std::string& stage, const char* name, const art::PackList& list) {
    FILE* f = std::fopen(plat::JoinPath(stage, name).c_str(), "w");
    if (f == nullptr) return false;
    for (const auto& e : list) {
        std::string file = e.path;
        if (file.rfind(stage + "/", 0) == 0) file = file.substr(stage.size() + 1);
        std::fprintf(f, "%s\t%s\n", e.name.c_str(), file.c_str());
    }
    return std::fclose(f) == 0;
}

bool Step(const char* what, bool ok) {
    if (ok) {
        std::fprintf(stderr, "artgen: %s\n", what);
    } else {
        std::fprintf(stderr, "artgen: failed: %s\n", what);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Usage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "artgen: unknown argument \"%s\"\n", argv[i]);
            Usage(stderr);
            return 2;
        }
    }
    if (out.empty()) {
        Usage(stderr);
        return 2;
    }
    const std::string stage = plat::JoinPath(out, "stage");
    const std::string dirs[] = {plat::JoinPath(stage, "fonts"),  plat::JoinPath(stage, "cdu"),
                                plat::JoinPath(stage, "white"),  plat::JoinPath(stage, "yellow"),
                                plat::JoinPath(stage, "boards"), plat::JoinPath(out, "cdu"),
                                plat::JoinPath(out, "flipdeck"), plat::JoinPath(out, "annunciator"),
                                plat::JoinPath(out, "chart")};
    for (const auto& d : dirs)
        if (!plat::MakeDirectories(d)) {
            std::fprintf(stderr, "artgen: cannot make the folder %s\n", d.c_str());
            return 1;
        }

    art::PackList fonts, cdu, white, yellow, boards;
    bool ok = Step("font sheets", art::MakeFontSheets(dirs[0], fonts)) &&
              Step("cdu bezels and lights", art::MakeCduArt(dirs[1], cdu)) &&
              Step("white flaps", art::MakeFlaps(dirs[2], false, white)) &&
              Step("yellow flaps", art::MakeFlaps(dirs[3], true, yellow)) &&
              Step("board backgrounds", art::MakeBoardBackgrounds(dirs[4], boards)) &&
              Step("annunciator buttons", art::MakeButtons(dirs[7])) &&
              Step("annunciator sounds", art::MakeAnnunciatorSounds(dirs[7])) &&
              Step("flap sound", art::MakeFlapSound(dirs[6])) &&
              Step("chart symbols and bezels", art::MakeChartArt(dirs[8]));
    if (!ok) return 1;

    // File order: the flipdeck finds its flaps by index (5 x character + frame).
    cdu.insert(cdu.end(), fonts.begin(), fonts.end());
    for (auto* flaps : {&white, &yellow}) {
        flaps->insert(flaps->end(), boards.begin(), boards.end());
        flaps->insert(flaps->end(), fonts.begin(), fonts.end());
    }
    ok = WriteList(stage, "CDUData.list", cdu) && WriteList(stage, "hlxflapw.list", white) &&
         WriteList(stage, "hlxflapy.list", yellow);
    return Step("resource file lists", ok) ? 0 : 1;
}
