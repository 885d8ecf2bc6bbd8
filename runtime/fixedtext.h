// Fixed-size zero-terminated texts: copies and formats that cut, never overrun.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace rt {

// Copies src into dst, cut to dst.size() - 1 characters, always terminated.
void CopyText(std::span<char> dst, std::string_view src);

template <size_t N>
void CopyText(std::array<char, N>& dst, std::string_view src) {
    CopyText(std::span<char>(dst), src);
}

// The text of a fixed field up to its terminator or its end, whichever comes first.
std::string_view TextOf(std::span<const char> field);

template <size_t N>
std::string_view TextOf(const std::array<char, N>& field) {
    return TextOf(std::span<const char>(field));
}

// printf into a std::string of any length.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);

}  // namespace rt
