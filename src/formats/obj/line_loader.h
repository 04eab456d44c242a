// Loads a text file for the Wavefront readers: whole (readLines) or a block
// of whole lines at a time (LineLoader).
//
// A file that cannot be opened or read, or that is empty, gives the line
// loader's own message, "Error #: " + number + " " + description + ": " +
// path, which the desktop program shows as it stands (what()); its detail()
// leaves out the path, which path() holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/common/chunked_lines.h"

#include "model/mesh_error.h"

namespace qmc {

class LineLoadError : public MeshError {
public:
    LineLoadError(const std::string& path, int number, const std::string& description);
    int number() const { return number_; }

private:
    int number_;
};

// The file's bytes, to be walked with LineCursor (CR LF, LF and CR end lines).
// Throws LineLoadError.
std::string readLines(const std::string& path);

// The same, a block of whole lines at a time, for files of any size.
class LineLoader {
public:
    // Throws LineLoadError. progress and readAhead: see ChunkedLines.
    explicit LineLoader(const std::string& path, std::size_t blockSize = kTextBlockBytes, Progress* progress = nullptr,
                        bool readAhead = false);
    // Throws LineLoadError, also when the file turns out to be empty.
    bool next(std::string_view& chunk);
    // Starts over from the file's first line (opened again), reusing the
    // buffer. Throws LineLoadError.
    void restart();
    // True when the last chunk handed out held all the rest of the file.
    bool atEnd() const { return chunks_->atEnd(); }

private:
    std::string path_;
    std::optional<ChunkedLines> chunks_;
    bool any_ = false;
};

}  // namespace qmc
