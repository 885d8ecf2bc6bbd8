/*
 * Reads comma-separated files that start with a header row, one row at a time, and turns their
 * fields into numbers and frequencies. CsvFile::Open splits the first line into the header and
 * Column looks names up in it. Next returns each later non-blank line split by SplitCsv and padded
 * to the header's width, so an index from Column is always in range for a row that split cleanly.
 * Diag counts and reports malformed lines and shows progress for every reader.
 */
#include "tools/navdb/csv.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/navdb/model.h"

namespace navdb {

void Diag::Malformed(const std::string& file, long line, std::string_view why) {
    // The count grows even when quiet, so the final summary is right with or without --quiet.
    ++malformed;
    if (!quiet)
        std::fprintf(stderr, "%s:%ld: %.*s; line skipped\n", file.c_str(), line,
                     static_cast<int>(why.size()), why.data());
}

void Diag::Progress(const std::string& file, long line) {
    if (!quiet && line % 50000 == 0) std::fprintf(stderr, "%s: %ld lines\n", file.c_str(), line);
}

// A quote switches quoted mode wherever it appears in a field, not only at its start. Inside
// quotes, a doubled quote adds one quote. A carriage return outside quotes is dropped, so CRLF
// files split like LF files. Example: a,"b,""c""",d gives the fields a, b,"c" and d.
bool SplitCsv(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cur += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(std::move(cur));
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    // The last field is pushed even when it is empty, so "a," gives two fields and an empty line
    // gives one.
    fields.push_back(std::move(cur));
    return !quoted;
}

bool CsvFile::Open(const std::string& path) {
    path_ = path;
    in_.open(path, std::ios::binary);
    if (!in_) return false;
    std::string line;
    if (!std::getline(in_, line)) return false;
    line_ = 1;
    // A UTF-8 byte order mark is removed so that the first header name still matches in Column.
    if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    return SplitCsv(line, header_) && !header_.empty();
}

int CsvFile::Column(std::string_view name) const {
    for (size_t i = 0; i < header_.size(); ++i)
        if (header_[i] == name) return static_cast<int>(i);
    return -1;
}

bool CsvFile::Next(std::vector<std::string>& fields, bool& ok) {
    std::string line;
    while (std::getline(in_, line)) {
        ++line_;
        // Blank lines are skipped but still counted, so the line numbers in reports match the
        // file.
        if (line.empty() || line == "\r") continue;
        ok = SplitCsv(line, fields);
        // Short rows are padded with empty fields up to the header's width, and longer rows keep
        // their extra fields. A row that failed to split is not padded, so callers must test `ok`
        // before indexing.
        if (ok) fields.resize(std::max(fields.size(), header_.size()));
        return true;
    }
    return false;
}

bool ToDouble(const std::string& field, double& out) {
    if (field.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(field.c_str(), &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    // strtod skips leading blanks, and the loop above allows trailing blanks, so " 1.5 " is
    // accepted but "1.5x" is not. errno catches overflow, and isfinite rejects "inf" and "nan".
    return end != field.c_str() && *end == '\0' && errno == 0 && std::isfinite(out);
}

bool ToFrequency(double value, int32_t& out) {
    // The negated test also rejects NaN. Example: 11370.4 passes and rounds to 11370.
    if (!(value >= 0 && value <= kMaxFrequency)) return false;
    out = static_cast<int32_t>(std::lround(value));
    return true;
}

}  // namespace navdb
