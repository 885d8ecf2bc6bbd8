/*
 * Reads the checklist file into one book, trying the config directory first and then the current
 * directory. Each statement is a level number followed by the rest of its line: 1 sets the title,
 * 2 starts a checklist, 3 adds an item to the last checklist, and 99 ends the file. Every read
 * rebuilds the book from empty. The outcome carries the path, the last line and a result; only a
 * 99 gives Read.
 */
#include "cdu/checklist.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace cdu {

namespace {

// Rebuilt by each ReadCheckList; CheckLists hands out a reference to it.
CheckListBook g_book;

// Characters of one line that are kept; the rest of a longer line is read and dropped, so
// that it never reads as the next statement.
constexpr size_t kLineKeep = 256;
// Level numbers are read up to this value; a longer number is some other level.
constexpr long kLevelCap = 1000000;

// The statements of the file: a level number (after any white space, line ends
// included), then the rest of its line.
class StatementReader {
  public:
    enum class Got { Level, NotLevel, End };

    explicit StatementReader(std::istream& in) : in_(in) {
        // A byte order mark, as some editors write before the first line.
        static constexpr std::string_view kMark = "\xEF\xBB\xBF";
        // Each mark byte is dropped only when it is the next byte, so a file without the mark
        // loses nothing.
        for (char c : kMark)
            if (in_.peek() == static_cast<unsigned char>(c)) in_.get();
    }

    // The next level number. NotLevel: the next word is no number (Rest then reads its
    // line); End: nothing but white space is left.
    Got NextLevel(long& level) {
        // Skips all white space, including blank lines, before a statement.
        int c = in_.peek();
        while (c != EOF && std::isspace(c)) {
            in_.get();
            c = in_.peek();
        }
        if (c == EOF) return Got::End;
        line_.clear();
        // The sign goes into line_ through Take, so Line shows the statement as written.
        if (c == '+' || c == '-') Take();
        const bool negative = !line_.empty() && line_[0] == '-';
        bool digits = false;
        level = 0;
        while (std::isdigit(in_.peek())) {
            // Capped at every digit: "99" gives 9 and then 99, while "12345678" stays at 1000000,
            // so it never matches 99 or 1..3 and reads as a bad level. The remaining digits are
            // still consumed.
            level = std::min(level * 10 + (Take() - '0'), kLevelCap);
            digits = true;
        }
        if (negative) level = -level;
        // A lone sign or a word gives NotLevel; what was taken stays in line_.
        return digits ? Got::Level : Got::NotLevel;
    }

    // The rest of the line after the level and the one blank that parts them, without its
    // line end (LF or CR LF), at most kLineKeep characters.
    std::string Rest() {
        // The blank taken here is kept in line_ but left out of the returned text.
        if (in_.peek() == ' ' || in_.peek() == '\t') Take();
        std::string text;
        // Reads through the LF; characters past kLineKeep are consumed but not stored.
        for (int c = in_.get(); c != EOF && c != '\n'; c = in_.get()) {
            if (text.size() < kLineKeep) text.push_back(static_cast<char>(c));
            if (line_.size() < kLineKeep) line_.push_back(static_cast<char>(c));
        }
        while (!text.empty() && text.back() == '\r') text.pop_back();
        while (!line_.empty() && line_.back() == '\r') line_.pop_back();
        return text;
    }

    // The line last read, as written.
    const std::string& Line() const { return line_; }

  private:
    int Take() {
        const int c = in_.get();
        line_.push_back(static_cast<char>(c));
        return c;
    }
    std::istream& in_;
    std::string line_;
};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view WithoutTrailingSpace(std::string_view text) {
    const size_t end = text.find_last_not_of(" \t\r\n\v\f");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// A level-3 line into the last checklist: "column 1 // column 2".
void AddItem(plat::WindowHandle owner, CheckList& list, const std::string& rest) {
    // Uppercased and stripped of trailing white space; a blank item line adds nothing.
    const std::string text = Upper(std::string(WithoutTrailingSpace(rest)));
    if (text.empty()) return;
    // Without "//", col1 is the whole text and col2 stays empty. For "FLAPS // SET", col1 is
    // "FLAPS " with its blank, and col2 is "SET".
    const size_t split = text.find("//");
    const std::string_view whole = text;
    const std::string_view col1 = whole.substr(0, split);
    std::string_view col2;
    if (split != std::string_view::npos) col2 = WithoutLeadingBlanks(whole.substr(split + 2));
    // These warnings do not stop the item; it is still added below.
    if (col2.size() > static_cast<size_t>(kCheckColumnChars))
        rt::ShowMessage(owner,
                        rt::Format("Maximum CheckList Col2 length is %d.\n %s Truncated.",
                                   kCheckColumnChars, std::string(col2).c_str()),
                        "Warning");
    if (col1.size() > static_cast<size_t>(kCheckColumnChars))
        rt::ShowMessage(owner,
                        rt::Format("Maximum CheckList line length is %d.\n %s Truncated.",
                                   kCheckColumnBytes, std::string(col1).c_str()),
                        "Warning");
    // ReadCheckList checks itemCount against kMaxCheckItems before calling here.
    CheckListItem& item = list.items[list.itemCount++];
    rt::CopyText(item.col1, col1);
    rt::CopyText(item.col2, col2);
}

// Marks the outcome, logs, and shows the last line read, so the faulty statement can be found.
CheckListOutcome PrematureEnd(plat::WindowHandle owner, CheckListOutcome out) {
    out.result = CheckListResult::PrematureEnd;
    rt::SimLog("ReadCheckList() - Premature end to reading checklist file.\n");
    rt::ShowMessage(owner,
                    rt::Format("There was an error reading the Checklist file.\nCheck for a "
                               "missing or incorrect level value.\nIs there a \"99\" at the end "
                               "of the checklist file?\nPlease review the Checklist "
                               "documentation.\n\"%s\"",
                               out.lastLine.c_str()),
                    "Error");
    return out;
}

}  // namespace

CheckListOutcome ReadCheckList(plat::WindowHandle owner) {
    g_book = CheckListBook{};
    CheckListOutcome out;
    std::ifstream in;
    // Candidates are tried in order; a directory with the name is skipped, and clear resets the
    // stream after a failed open.
    for (const std::string& path :
         {plat::JoinPath(rt::ConfigDirectory(), kCheckListFile), std::string(kCheckListFile)}) {
        const std::string found = plat::ResolvePath(path);
        if (plat::DirectoryExists(found)) continue;
        in.open(found, std::ios::binary);
        if (in.is_open()) {
            out.path = found;
            break;
        }
        in.clear();
    }
    // When no file is found, out is returned as first made, with an empty path and no message
    // shown.
    if (!in.is_open()) return out;

    StatementReader reader(in);
    for (;;) {
        long level = 0;
        const StatementReader::Got got = reader.NextLevel(level);
        // The word's line is read only to record it; the loop then breaks and ends through
        // PrematureEnd, as the End case also does.
        if (got == StatementReader::Got::NotLevel) {
            reader.Rest();
            out.lastLine = reader.Line();
        }
        if (got != StatementReader::Got::Level) break;
        // The only way to a Read result.
        if (level == 99) {
            out.lastLine = reader.Line();
            out.result = CheckListResult::Read;
            return out;
        }
        // Levels 0, negatives, 4..98 and above 99 stop reading with BadLevel; no message is shown
        // here.
        if (level < 1 || level > 3) {
            reader.Rest();
            out.lastLine = reader.Line();
            out.result = CheckListResult::BadLevel;
            return out;
        }
        if (level == 1) {
            // A later level-1 line replaces the title.
            rt::CopyText(g_book.title, Upper(reader.Rest()));
        } else if (level == 2) {
            // A checklist past the maximum stops reading, so the outcome ends as PrematureEnd.
            if (g_book.count == kMaxCheckLists) {
                reader.Rest();
                out.lastLine = reader.Line();
                rt::SimLogF("Maximum level 2 statements is %d.Checklist line ignored.\n",
                            kMaxCheckLists);
                rt::ShowMessage(owner,
                                rt::Format("Maximum level 2 statements is %d.\nChecklist line "
                                           "ignored.",
                                           kMaxCheckLists),
                                "Error");
                break;
            }
            const std::string name = Upper(std::string(WithoutLeadingBlanks(reader.Rest())));
            // Only logged; the name is stored as CopyText leaves it.
            if (name.size() > static_cast<size_t>(kCheckNameChars))
                rt::SimLogF("ReadCheckList() - Checklist name cut to %d characters: %s\n",
                            kCheckNameChars, name.c_str());
            CheckList& list = g_book.lists[g_book.count++];
            rt::CopyText(list.text, name);
        } else if (g_book.count == 0) {
            reader.Rest();
            rt::SimLogF("ReadCheckList() - Item before any checklist ignored: %s\n",
                        reader.Line().c_str());
        } else if (CheckList& list = g_book.lists[g_book.count - 1];
                   list.itemCount >= kMaxCheckItems) {
            rt::ShowMessage(owner,
                            rt::Format("Maximum level 3 statements is %d.\nChecklist line "
                                       "ignored.",
                                       kMaxCheckItems),
                            "Warning");
            reader.Rest();
        } else {
            AddItem(owner, list, reader.Rest());
        }
        // Recorded after each statement, so PrematureEnd reports the last line that was read.
        out.lastLine = reader.Line();
    }
    in.close();
    // Reached only when the input ended, or reading stopped, before a 99.
    return PrematureEnd(owner, std::move(out));
}

const CheckListBook& CheckLists() {
    return g_book;
}

void ClearCheckListsForTest() {
    g_book = CheckListBook{};
}

}  // namespace cdu
