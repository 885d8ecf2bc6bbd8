/*
 * Helpers for fixed char fields and printf-style strings: CopyText cuts text into a field, TextOf
 * reads it back, and Format builds a string of any length.
 */
#include "runtime/fixedtext.h"

#include <cstdio>
#include <cstring>

namespace rt {

void CopyText(std::span<char> dst, std::string_view src) {
    if (dst.empty()) return;
    // One slot is kept for the terminator: a 4-char field given "ABCDE" holds "ABC".
    size_t n = src.size() < dst.size() - 1 ? src.size() : dst.size() - 1;
    if (n > 0) std::memcpy(dst.data(), src.data(), n);
    dst[n] = '\0';
}

std::string_view TextOf(std::span<const char> field) {
    size_t n = 0;
    while (n < field.size() && field[n] != '\0') ++n;
    return std::string_view(field.data(), n);
}

std::string FormatV(const char* fmt, va_list args) {
    va_list copy;
    // vsnprintf consumes a va_list, so the first try uses a copy and the second pass uses the
    // original; output longer than 511 characters is formatted again into n + 1 bytes and the
    // terminator is trimmed.
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = FormatV(fmt, args);
    va_end(args);
    return out;
}

}  // namespace rt
