// respack: packs PNG pictures into a texture resource file, lists a file's records and
// extracts them again, so that the displays can be re-skinned.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "d3d/graphics.h"
#include "d3d/resfile.h"
#include "platform/files.h"
#include "platform/images.h"

namespace {

// Each PNG or resource file is read up to 256 MiB.
constexpr size_t kMaxInputBytes = 256u << 20;

// Printed to standard output when help is asked for, and to standard error after a mistake.
void Usage(FILE* to) {
    std::fputs(
        "usage: respack pack OUT.dat [--list LIST] [NAME=FILE.png | FILE.png]...\n"
        "       respack list FILE.dat\n"
        "       respack extract FILE.dat DIR\n"
        "\n"
        "pack     writes the pictures into OUT.dat in the order given: first those of\n"
        "         LIST (lines \"NAME<TAB>FILE\", files relative to the list's folder),\n"
        "         then those of the command line. A picture given without NAME= is\n"
        "         named after its file without the \".png\" ending. Names longer than\n"
        "         49 characters are cut; empty names and names with a tab, a new line\n"
        "         or another control character are refused, and so are more than 219\n"
        "         pictures (the programs load no more from one file).\n"
        "list     prints one line per record: index, name, picture size, bytes and\n"
        "         the four placement values.\n"
        "extract  writes every picture into DIR (named after its texture, \".png\"\n"
        "         added where the name lacks it) and DIR/order.list, a list that\n"
        "         \"respack pack --list\" packs back into the same file.\n"
        "\n"
        "--help or -h after any command prints this text.\n",
        to);
}

// Codes 0 to 31 and 127 (DEL).
bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
}

// A name the resource file and order.list can carry: not empty, no control character
// (a tab or a new line would break the list's lines).
bool PlainName(std::string_view name) {
    return !name.empty() && std::none_of(name.begin(), name.end(), IsControl);
}

// The name as it can be shown on one line: control characters written as \xNN.
std::string Shown(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (IsControl(c)) {
            char hex[8];
            // A tab, for example, is shown as \x09.
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// A view of the string's bytes. It stays valid only while that string lives unchanged.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Width and height from a PNG's header; false when the bytes are no PNG.
bool PngSize(std::span<const uint8_t> png, uint32_t& w, uint32_t& h) {
    // IsPng is checked first, so PictureSize sees only data that starts as a PNG.
    return plat::IsPng(png) && plat::PictureSize(png, w, h);
}

struct Input {
    std::string name, file;
    std::string from;  // where it was given, for messages
};

// Relative file names in the list are joined to the list's folder, the part before its last '/'.
// In /skins/a.list, "needle<TAB>pics/n.png" gives /skins/pics/n.png. A list with no '/' in its
// path keeps its names as they are.
bool ReadList(const std::string& listPath, std::vector<Input>& inputs) {
    std::string text;
    if (!plat::ReadWholeFile(listPath, text)) {
        std::fprintf(stderr, "respack: cannot read the list %s\n", listPath.c_str());
        return false;
    }
    const size_t slash = listPath.rfind('/');
    const std::string base = slash == std::string::npos ? "" : listPath.substr(0, slash);
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A final line without a new line ends at the end of the text.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // The '\r' is dropped so lists with CRLF line ends read the same. Blank lines are skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t tab = line.find('\t');
        // The name ends at the first tab, and the rest of the line is the file. A missing tab, a
        // tab first or a tab last stops the whole pack.
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) {
            std::fprintf(stderr, "respack: %s line %d: expected \"NAME<TAB>FILE\"\n",
                         listPath.c_str(), lineNo);
            return false;
        }
        std::string file = line.substr(tab + 1);
        if (file[0] != '/' && !base.empty()) file = plat::JoinPath(base, file);
        inputs.push_back({line.substr(0, tab), file, listPath + " line " + std::to_string(lineNo)});
    }
    return true;
}

// Pictures are packed in the order their arguments and list lines come. Every check runs before
// OUT.dat is opened, so a refusal leaves that file untouched.
int Pack(const std::vector<std::string>& args) {
    if (args.empty()) {
        Usage(stderr);
        return 2;
    }
    const std::string out = args[0];
    // This keeps an option such as --list from being taken as the file to write.
    if (out.empty() || out[0] == '-') {
        std::fprintf(stderr,
                     "respack: \"%s\" is no name for the file to write: pack takes OUT.dat "
                     "first\n",
                     out.c_str());
        return 2;
    }
    std::vector<Input> inputs;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--list") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "respack: --list needs a file\n");
                return 2;
            }
            if (!ReadList(args[++i], inputs)) return 1;
            continue;
        }
        const size_t eq = a.find('=');
        // A '=' at position 0 does not count as NAME=, so "=x.png" is taken as a file path.
        if (eq != std::string::npos && eq > 0) {
            inputs.push_back({a.substr(0, eq), a.substr(eq + 1), "the command line"});
        } else {
            // The name is the file's last path part without a final ".png". "skins/needle.png"
            // gives "needle", while "x.PNG" keeps its ending, and a file named just ".png" keeps
            // its whole name.
            std::string name = a.substr(a.rfind('/') == std::string::npos ? 0 : a.rfind('/') + 1);
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                name.resize(name.size() - 4);
            inputs.push_back({name, a, "the command line"});
        }
    }
    // Names are checked before any picture is read.
    for (const auto& in : inputs) {
        if (in.name.empty()) {
            std::fprintf(stderr, "respack: the picture %s (%s) has an empty name\n",
                         in.file.c_str(), in.from.c_str());
            return 1;
        }
        if (!PlainName(in.name)) {
            std::fprintf(stderr,
                         "respack: the name \"%s\" of %s (%s) holds a tab, a new line or "
                         "another control character\n",
                         Shown(in.name).c_str(), in.file.c_str(), in.from.c_str());
            return 1;
        }
    }
    if (inputs.size() > static_cast<size_t>(d3d::kMaxPicturesPerFile)) {
        std::fprintf(stderr,
                     "respack: %zu pictures are too many: the programs load at most %d from one "
                     "file\n",
                     inputs.size(), d3d::kMaxPicturesPerFile);
        return 1;
    }
    std::string file;
    for (const auto& in : inputs) {
        std::string png;
        if (!plat::FileExists(in.file) || !plat::ReadWholeFile(in.file, png, kMaxInputBytes)) {
            std::fprintf(stderr, "respack: cannot read %s\n", in.file.c_str());
            return 1;
        }
        uint32_t w = 0, h = 0;
        if (!PngSize(Bytes(png), w, h)) {
            std::fprintf(stderr, "respack: %s is not a PNG file\n", in.file.c_str());
            return 1;
        }
        // An empty result means the programs accept the picture.
        if (const std::string refusal = plat::PictureRefusal(Bytes(png)); !refusal.empty()) {
            std::fprintf(stderr, "respack: %s is %s, which the programs refuse\n", in.file.c_str(),
                         refusal.c_str());
            return 1;
        }
        // This only warns. The full name is passed on to AppendResRecord.
        if (in.name.size() > d3d::kMaxTextureName)
            std::fprintf(stderr, "respack: the name \"%s\" is cut to 49 characters\n",
                         in.name.c_str());
        d3d::AppendResRecord(file, in.name, Bytes(png));
    }
    FILE* f = std::fopen(out.c_str(), "wb");
    // fclose is checked too, because a buffered write can fail only there.
    if (f == nullptr || std::fwrite(file.data(), 1, file.size(), f) != file.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "respack: cannot write %s\n", out.c_str());
        return 1;
    }
    std::fprintf(stderr, "respack: %zu pictures into %s (%zu bytes)\n", inputs.size(), out.c_str(),
                 file.size());
    return 0;
}

// Reads the file up to the size cap and parses it into records. Either failure prints its reason
// and returns false.
bool Load(const std::string& path, std::string& bytes, std::vector<d3d::ResRecord>& records) {
    if (!plat::FileExists(path) || !plat::ReadWholeFile(path, bytes, kMaxInputBytes)) {
        std::fprintf(stderr, "respack: cannot read %s\n", path.c_str());
        return false;
    }
    std::string error;
    if (!d3d::ParseResFile(Bytes(bytes), records, error)) {
        std::fprintf(stderr, "respack: %s is damaged: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

int List(const std::string& path) {
    std::string bytes;
    std::vector<d3d::ResRecord> records;
    if (!Load(path, bytes, records)) return 1;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        uint32_t w = 0, h = 0;
        // A record whose image is not a PNG is listed as not-a-png, not refused.
        const bool png = PngSize(r.image, w, h);
        std::printf("%3zu  %-40s %s %8zu bytes  %g %g %g %g\n", i, Shown(r.name).c_str(),
                    png ? (std::to_string(w) + "x" + std::to_string(h)).c_str() : "not-a-png",
                    r.image.size(), r.translateX, r.translateY, r.sizeWidth, r.sizeHeight);
    }
    return 0;
}

// A file name for a texture name: path separators and control characters replaced.
std::string FileNameOf(const std::string& name) {
    std::string out;
    for (char c : name) out.push_back((c == '/' || c == '\\' || c < 32 || c == '\t') ? '_' : c);
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    if (out.size() < 4 || out.compare(out.size() - 4, 4, ".png") != 0) out += ".png";
    return out;
}

int Extract(const std::string& path, const std::string& dir) {
    std::string bytes;
    std::vector<d3d::ResRecord> records;
    if (!Load(path, bytes, records)) return 1;
    // The folder is made before the names are checked, so a refused file can leave an empty folder
    // but no pictures.
    if (!plat::MakeDirectories(dir)) {
        std::fprintf(stderr, "respack: cannot make the folder %s\n", dir.c_str());
        return 1;
    }
    // order.list must be readable by "pack --list": one name per line, before a tab.
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string& name = records[i].name;
        if (PlainName(name)) continue;
        const std::string what = name.empty() ? "an empty name"
                                              : "the name \"" + Shown(name) +
                                                    "\" with a tab, a new line or another "
                                                    "control character";
        std::fprintf(stderr,
                     "respack: record %zu of %s has %s, which order.list cannot hold "
                     "(nothing extracted)\n",
                     i, path.c_str(), what.c_str());
        return 1;
    }
    std::string list;
    std::vector<std::string> used;
    for (const auto& r : records) {
        std::string file = FileNameOf(r.name);
        // Two textures of one name keep apart on disk.
        for (int n = 2; std::find(used.begin(), used.end(), file) != used.end(); ++n)
            file = FileNameOf(r.name + "-" + std::to_string(n));
        used.push_back(file);
        FILE* f = std::fopen(plat::JoinPath(dir, file).c_str(), "wb");
        if (f == nullptr || std::fwrite(r.image.data(), 1, r.image.size(), f) != r.image.size() ||
            std::fclose(f) != 0) {
            std::fprintf(stderr, "respack: cannot write %s\n", file.c_str());
            return 1;
        }
        // The list keeps the texture's own name next to its adjusted file name, so packing it back
        // restores both names and order.
        list += r.name + "\t" + file + "\n";
    }
    FILE* f = std::fopen(plat::JoinPath(dir, "order.list").c_str(), "w");
    if (f == nullptr || std::fwrite(list.data(), 1, list.size(), f) != list.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "respack: cannot write order.list\n");
        return 1;
    }
    std::fprintf(stderr, "respack: %zu pictures into %s\n", records.size(), dir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // "help" works as a command too. No arguments at all prints the usage to standard error, with
    // status 2.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        Usage(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string cmd = args[0];
    args.erase(args.begin());
    // --help or -h anywhere after the command wins, even where a file name is expected.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        }
    if (cmd == "pack") return Pack(args);
    // list and extract need an exact number of arguments, while pack checks its own.
    if (cmd == "list" && args.size() == 1) return List(args[0]);
    if (cmd == "extract" && args.size() == 2) return Extract(args[0], args[1]);
    std::fprintf(stderr, "respack: unknown command or wrong arguments: %s\n", cmd.c_str());
    Usage(stderr);
    return 2;
}
