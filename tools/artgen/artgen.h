// The art generator's parts: each draws one family of pictures or sounds into a folder
// and names the pictures a texture resource file must hold, in file order.
#pragma once

#include <string>
#include <vector>

namespace art {

// One picture of a texture resource file: its PNG file and its texture name.
struct PackEntry {
    std::string path;
    std::string name;
};
using PackList = std::vector<PackEntry>;

// The 18 font sheets (six colours, three sizes).
bool MakeFontSheets(const std::string& dir, PackList& fonts);
// "CDU", "CDU777", "CDUExtras", "CDUBezel", "CDUMsgs".
bool MakeCduArt(const std::string& dir, PackList& pack);
// 38 characters x 5 frames of a split flap in one colour ("Flaps%1d%02d.png" order).
bool MakeFlaps(const std::string& dir, bool yellow, PackList& pack);
// The board backgrounds "Ground", "Combo", "Airborne".
bool MakeBoardBackgrounds(const std::string& dir, PackList& pack);
// The annunciator's twelve button pictures.
bool MakeButtons(const std::string& dir);
// The chart's symbol pictures and its two bezels.
bool MakeChartArt(const std::string& dir);
// "Annun.wav", "horn1.wav" (annunciator) and the flap sound "Plx2.xrm" (flipdeck).
bool MakeAnnunciatorSounds(const std::string& dir);
bool MakeFlapSound(const std::string& dir);

}  // namespace art
