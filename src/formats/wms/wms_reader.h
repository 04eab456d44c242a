// Reads a game mesh in its binary form (".wms"): little-endian Int32 and
// Float32 fields without gaps, counted strings of two bytes per character.
// Every count and string length is checked against the bytes that remain
// before anything is allocated, so a broken or hostile file fails cleanly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

// Reads the file at path. Progress lines go to feedback (the header, every
// count, every material field, "Done!"). Throws MeshError naming the file
// and the byte offset where it ends early or holds an impossible count.
MeshRecord readWMS(const std::string& path, Feedback& feedback);

// The same on bytes already in memory; path names them in lines and errors.
MeshRecord readWMSBytes(std::string_view bytes, const std::string& path, Feedback& feedback);

// A bounds-checked forward cursor over the file's bytes.
class WmsCursor {
public:
    WmsCursor(std::string_view bytes, const std::string& path) : bytes_(bytes), path_(path) {}

    int32_t readInt32(const char* what);
    float readFloat32(const char* what);
    // A count: not negative, and elementSize bytes for each element must
    // still be in the file.
    int32_t readCount(const char* what, std::size_t elementSize);
    // length characters of two bytes each; the high byte is dropped.
    std::string readFixedString(int32_t length, const char* what);

    std::size_t position() const { return pos_; }

private:
    void need(std::size_t n, const char* what) const;

    std::string_view bytes_;
    const std::string& path_;
    std::size_t pos_ = 0;
};

}  // namespace qmc
