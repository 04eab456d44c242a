// Reading a text file a block of whole lines at a time, so that a reader of
// a file of any size holds only a block of it.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "formats/common/input_file.h"
#include "formats/common/read_buffer.h"
#include "runtime/work_sizes.h"

namespace qmc {

// Hands out chunks of a file that end at a line end. A line longer than a
// block makes the buffer grow to hold it.
//
// With readAhead, the next block is read on a thread of its own into a
// second buffer while the caller works on the chunk just handed out: reading
// (the kernel copying the bytes) then no longer leaves the other core idle.
// The chunks are the same either way; a failure to read the next block is
// thrown by the next call of next(), as without it.
//
// progress follows the bytes handed out, not the bytes read, so that it
// says how far the caller got whether or not a block was read ahead; a
// cancel shows at the next call of next().
class ChunkedLines {
public:
    // Throws MeshError naming the file when it cannot be opened.
    explicit ChunkedLines(const std::string& path, std::size_t blockSize = kTextBlockBytes,
                          Progress* progress = nullptr, bool readAhead = false);
    ~ChunkedLines();
    ChunkedLines(const ChunkedLines&) = delete;
    ChunkedLines& operator=(const ChunkedLines&) = delete;

    // The next run of whole lines (the last one may lack its line end); false
    // at the end of the file. The chunk stays valid until the next call.
    // Throws MeshError when reading fails.
    bool next(std::string_view& chunk);

    // Opens the file again and starts over from its first line, reusing the
    // buffers. Throws MeshError as the constructor does.
    void restart();

    // True when the last chunk handed out ended the file: it held all the
    // rest of the file.
    bool atEnd() const { return atEnd_; }

    // The size the file had when it was (last) opened.
    std::size_t fileSize() const { return size_; }

private:
    // The bytes after the chunk just handed out, then up to a block in all
    // from the file, into ahead_ on a thread of its own.
    void startReadingAhead();
    // Waits for the read ahead, if one runs; true when one ran. Its failure
    // is kept in aheadFailure_.
    bool waitForReadAhead();

    std::unique_ptr<InputFile> file_;
    ReadBuffer buffer_;
    std::size_t size_ = 0;
    std::size_t blockSize_;
    std::size_t handedOut_ = 0;  // bytes of the buffer given out by the last next()
    bool atEnd_ = false;
    Progress* progress_ = nullptr;
    bool readAhead_ = false;
    ReadBuffer ahead_;
    bool aheadShort_ = false;  // the read ahead got fewer bytes than it asked for
    std::exception_ptr aheadFailure_;
    std::thread reader_;
};

}  // namespace qmc
