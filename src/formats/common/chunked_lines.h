// Reading a text file a block of whole lines at a time, so that a reader of
// a file of any size holds only a block of it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "formats/common/input_file.h"
#include "formats/common/read_buffer.h"
#include "runtime/work_sizes.h"

namespace qmc {

// Hands out chunks of a file that end at a line end. A line longer than a
// block makes the buffer grow to hold it.
class ChunkedLines {
public:
    // Throws MeshError naming the file when it cannot be opened. progress:
    // see InputFile.
    explicit ChunkedLines(const std::string& path, std::size_t blockSize = kTextBlockBytes,
                          Progress* progress = nullptr);
    ChunkedLines(const ChunkedLines&) = delete;
    ChunkedLines& operator=(const ChunkedLines&) = delete;

    // The next run of whole lines (the last one may lack its line end); false
    // at the end of the file. Throws MeshError when reading fails.
    bool next(std::string_view& chunk);

    // Opens the file again and starts over from its first line, reusing the
    // buffer. Throws MeshError as the constructor does.
    void restart();

    // True when the last chunk handed out ended the file: it held all the
    // rest of the file.
    bool atEnd() const { return file_->left() == 0 && buffer_.size() == handedOut_; }

    // The size the file had when it was (last) opened.
    std::size_t fileSize() const { return file_->size(); }

private:
    std::unique_ptr<InputFile> file_;
    ReadBuffer buffer_;
    std::size_t blockSize_;
    std::size_t handedOut_ = 0;  // bytes of the buffer given out by the last next()
    Progress* progress_ = nullptr;
};

}  // namespace qmc
