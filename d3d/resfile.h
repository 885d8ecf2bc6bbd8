// Texture resource files: a sequence of records without header or count, each
//   name length (u32, with the terminating zero), name, translate x, translate y,
//   size width, size height (f32 each), image length (u32), image (a PNG file);
// little-endian. The file ends where the next name length cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace d3d {

constexpr size_t kMaxTextureName = 49;  // characters; longer names are cut

struct ResRecord {
    std::string name;
    float translateX = 0.0f, translateY = 0.0f, sizeWidth = 1.0f, sizeHeight = 1.0f;
    std::span<const uint8_t> image;  // into the file's bytes
};

enum class ResStep { Record, End, Bad };

// Reads records one by one from the bytes of a whole file. A record whose name or image
// runs past the end of the file, or whose fixed fields are cut off, is Bad and the
// reader stops there; why is in error().
class ResReader {
  public:
    explicit ResReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    ResStep Next(ResRecord& out);
    const std::string& error() const { return error_; }
    size_t offset() const { return pos_; }

  private:
    bool U32(uint32_t& v);
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    std::string error_;
};

// Reads every record; false (with the reason) at the first bad one.
bool ParseResFile(std::span<const uint8_t> bytes, std::vector<ResRecord>& out, std::string& error);

// Appends one record; the name is cut to 49 characters.
void AppendResRecord(std::string& file, std::string_view name, std::span<const uint8_t> image,
                     float translateX = 0.0f, float translateY = 0.0f, float sizeWidth = 1.0f,
                     float sizeHeight = 1.0f);

}  // namespace d3d
