// A comma-separated file with a header row; columns are found by their names.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace navdb {

// Splits one line into fields; quotes group commas and "" stands for a quote.
// False for an unterminated quote.
bool SplitCsv(std::string_view line, std::vector<std::string>& fields);

class CsvFile {
  public:
    // False when the file cannot be opened or has no header row.
    bool Open(const std::string& path);
    // The column of a header name, or -1.
    int Column(std::string_view name) const;
    // The next row; false at the end. A row that cannot be split is returned with
    // `ok` false.
    bool Next(std::vector<std::string>& fields, bool& ok);
    long LineNumber() const { return line_; }
    const std::string& Path() const { return path_; }

  private:
    std::ifstream in_;
    std::string path_;
    std::vector<std::string> header_;
    long line_ = 0;
};

// A field as a number; false when it is empty or not a number.
bool ToDouble(const std::string& field, double& out);

// The largest frequency kept: 1000 MHz in hundredths of a MHz, 10000 kHz in tenths.
constexpr double kMaxFrequency = 100000;
// A frequency in the units of the database, rounded; false when it is negative or above
// kMaxFrequency (no station sends there, and the record could not hold it).
bool ToFrequency(double value, int32_t& out);

}  // namespace navdb
