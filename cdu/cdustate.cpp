/*
 * Keeps one CduState behind free functions. Its texts are fixed 30-byte arrays ended by a zero
 * byte, read through rt::TextOf and written through rt::CopyText. A zero first byte means a text
 * is empty.
 */
#include "cdu/cdustate.h"

#include <cstring>

#include "runtime/fixedtext.h"
#include "runtime/simlog.h"

namespace cdu {

namespace {
CduState g_cdu;

size_t PadLength(const PadText& pad) {
    return rt::TextOf(pad).size();
}
}  // namespace

CduState& Cdu() {
    return g_cdu;
}

void WriteErrorPad(std::string_view message) {
    // Only logs the overflow; the copy still happens, and its handling is left to CopyText.
    if (message.size() >= kPadBytes) rt::SimLog("WriteErrorPad() - String Overflow.\n");
    rt::CopyText(g_cdu.ErrorPad, message);
}

void ClearErrorPad() {
    g_cdu.ErrorPad.fill(0);
}

// A cleared pad has a zero first byte, so this is false after ClearErrorPad or a reset.
bool ErrorPadShown() {
    return g_cdu.ErrorPad[0] != 0;
}

std::string_view ScratchpadText() {
    return rt::TextOf(g_cdu.Scratchpad);
}

void SetScratchpad(std::string_view text) {
    rt::CopyText(g_cdu.Scratchpad, text);
}

void ClearScratchpad() {
    g_cdu.Scratchpad.fill(0);
}

// With 28 characters the new one goes at index 28 and the zero at 29, the last byte; at 29
// characters the pad is full and nothing changes.
bool AppendScratchpad(char c) {
    const size_t n = PadLength(g_cdu.Scratchpad);
    if (n >= static_cast<size_t>(kPadChars)) return false;
    g_cdu.Scratchpad[n] = c;
    g_cdu.Scratchpad[n + 1] = 0;
    return true;
}

void DeleteLastScratchpadChar() {
    const size_t n = PadLength(g_cdu.Scratchpad);
    // An empty scratchpad stays empty.
    if (n > 0) g_cdu.Scratchpad[n - 1] = 0;
}

void ClearLineTexts() {
    for (auto& text : g_cdu.LineText) text.fill(0);
}

std::string_view LineTextOf(int key) {
    // Index 0 of LineText is never used, so keys map directly to 1..12.
    if (key < 1 || key > kLineKeys) return {};
    return rt::TextOf(g_cdu.LineText[key]);
}

std::string_view PageCounterText() {
    return rt::TextOf(g_cdu.PageCounter);
}

void ResetCduState() {
    // Also resets the page, sub-pages, colour and layout to their start values.
    g_cdu = CduState{};
}

}  // namespace cdu
