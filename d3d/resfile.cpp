/*
 * Writes and reads texture resource records. The writer appends little-endian fields to a string.
 * ResReader walks a byte span record by record, with pos_ as its only cursor, so ParseResFile and
 * other callers repeat Next until End or Bad. Records hold spans into the read bytes, so those
 * bytes must outlive the records.
 */
#include "d3d/resfile.h"

#include <cstring>

namespace d3d {

namespace {

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void PutF32(std::string& out, float f) {
    uint32_t v;
    static_assert(sizeof v == sizeof f);
    // The float's bit pattern is written unchanged, so the reader's memcpy returns the same value.
    std::memcpy(&v, &f, sizeof v);
    PutU32(out, v);
}

}  // namespace

bool ResReader::U32(uint32_t& v) {
    // pos_ never exceeds the size, so the subtraction cannot wrap.
    if (bytes_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return true;
}

ResStep ResReader::Next(ResRecord& out) {
    out = ResRecord{};
    const size_t start = pos_;
    uint32_t nameLen = 0;
    // One to three trailing bytes also count as the end, not as damage.
    if (!U32(nameLen)) return ResStep::End;
    if (nameLen > bytes_.size() - pos_) {
        error_ = "name of the record at byte " + std::to_string(start) + " runs past the end";
        return ResStep::Bad;
    }
    const auto* name = reinterpret_cast<const char*>(bytes_.data() + pos_);
    size_t len = 0;
    while (len < nameLen && name[len] != '\0') ++len;
    out.name.assign(name, len < kMaxTextureName ? len : kMaxTextureName);
    pos_ += nameLen;
    uint32_t fields[4], imageLen = 0;
    for (auto& f : fields)
        if (!U32(f)) {
            error_ = "record \"" + out.name + "\" is cut off";
            return ResStep::Bad;
        }
    if (!U32(imageLen)) {
        error_ = "record \"" + out.name + "\" is cut off";
        return ResStep::Bad;
    }
    if (imageLen > bytes_.size() - pos_) {
        error_ = "image of record \"" + out.name + "\" runs past the end";
        return ResStep::Bad;
    }
    // The four fields were read as raw u32 and are copied bit for bit into the floats.
    std::memcpy(&out.translateX, &fields[0], 4);
    std::memcpy(&out.translateY, &fields[1], 4);
    std::memcpy(&out.sizeWidth, &fields[2], 4);
    std::memcpy(&out.sizeHeight, &fields[3], 4);
    out.image = bytes_.subspan(pos_, imageLen);
    pos_ += imageLen;
    return ResStep::Record;
}

bool ParseResFile(std::span<const uint8_t> bytes, std::vector<ResRecord>& out, std::string& error) {
    out.clear();
    ResReader reader(bytes);
    ResRecord rec;
    while (true) {
        switch (reader.Next(rec)) {
            case ResStep::Record:
                out.push_back(rec);
                break;
            case ResStep::End:
                return true;
            case ResStep::Bad:
                error = reader.error();
                return false;
        }
    }
}

// The length counts the terminating zero: "sky" is written as length 4, then s, k, y, 0.
void AppendResRecord(std::string& file, std::string_view name, std::span<const uint8_t> image,
                     float translateX, float translateY, float sizeWidth, float sizeHeight) {
    if (name.size() > kMaxTextureName) name = name.substr(0, kMaxTextureName);
    PutU32(file, static_cast<uint32_t>(name.size() + 1));
    file.append(name);
    file.push_back('\0');
    PutF32(file, translateX);
    PutF32(file, translateY);
    PutF32(file, sizeWidth);
    PutF32(file, sizeHeight);
    PutU32(file, static_cast<uint32_t>(image.size()));
    file.append(reinterpret_cast<const char*>(image.data()), image.size());
}

}  // namespace d3d
