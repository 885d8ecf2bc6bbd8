/*
 * A cursor over a borrowed text that every read moves forward through pos_. TakeWord is the shared
 * step: it keeps at most maxWord_ characters but always moves past the whole word. NextWord skips
 * line ends, WordOnLine stops at them, and RestOfLine consumes one.
 */
#include "runtime/wordreader.h"

namespace rt {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
bool IsSpace(char c) {
    return IsBlank(c) || c == '\n';
}
}  // namespace

void WordReader::TakeWord(std::string& word) {
    word.clear();
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) {
        if (word.size() < maxWord_) word.push_back(text_[pos_]);
        ++pos_;
    }
}

bool WordReader::NextWord(std::string& word) {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    TakeWord(word);
    return true;
}

bool WordReader::WordOnLine(std::string& word) {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    if (pos_ >= text_.size() || text_[pos_] == '\n') return false;
    TakeWord(word);
    return true;
}

std::string WordReader::RestOfLine() {
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    size_t end = pos_;
    if (pos_ < text_.size()) ++pos_;
    // One carriage return is dropped, so CRLF text gives the same line as LF text.
    if (end > start && text_[end - 1] == '\r') --end;
    return std::string(text_.substr(start, end - start));
}

}  // namespace rt
