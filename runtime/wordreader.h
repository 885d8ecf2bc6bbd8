// Reads a configuration text word by word with the line awareness the keyword
// files need. Words longer than the limit are cut; the cut-off rest is dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

class WordReader {
  public:
    explicit WordReader(std::string_view text, size_t maxWord = 199)
        : text_(text), maxWord_(maxWord) {}

    // The next word anywhere ahead; false at the end of the text.
    bool NextWord(std::string& word);
    // The next word before the end of the current line; false when the line (or the
    // text) ends first. The line end itself is not consumed.
    bool WordOnLine(std::string& word);
    // The rest of the current line without its line end, which is consumed.
    std::string RestOfLine();
    bool AtEnd() const { return pos_ >= text_.size(); }

  private:
    void TakeWord(std::string& word);

    std::string_view text_;
    size_t maxWord_;
    size_t pos_ = 0;
};

}  // namespace rt
