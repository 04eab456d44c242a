// Whole-file reading and line walking for the text readers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qmc {

// Reads the whole file in large blocks. Throws MeshError naming the file
// when it cannot be opened or read.
std::string readFileBytes(const std::string& path);

// A path in the form the platform's file API wants (UTF-8 text in).
std::filesystem::path toFsPath(const std::string& path);

// Walks text line by line. CR LF, LF alone and CR alone all end a line,
// mixed in one text; a last line without an end is still a line.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : end_(text.data() + text.size()), p_(text.data()) {
        nextLf_ = find('\n');
        nextCr_ = find('\r');
    }

    bool next(std::string_view& line) {
        if (p_ == end_) return false;
        // The next LF and the next CR are each looked up once and reused until
        // passed, so that a file with only one kind of line end stays linear.
        if (nextLf_ < p_) nextLf_ = find('\n');
        if (nextCr_ < p_) nextCr_ = find('\r');
        const char* stop = nextLf_ < nextCr_ ? nextLf_ : nextCr_;
        line = std::string_view(p_, static_cast<std::size_t>(stop - p_));
        if (stop != end_ && *stop == '\r' && stop + 1 != end_ && stop[1] == '\n') ++stop;
        p_ = stop == end_ ? end_ : stop + 1;
        ++lineNumber_;
        return true;
    }

    // 1-based number of the line last returned.
    std::size_t lineNumber() const { return lineNumber_; }

private:
    const char* find(char c) const {
        const void* hit = std::memchr(p_, c, static_cast<std::size_t>(end_ - p_));
        return hit ? static_cast<const char*>(hit) : end_;
    }

    const char* end_;
    const char* p_;
    const char* nextLf_;
    const char* nextCr_;
    std::size_t lineNumber_ = 0;
};

}  // namespace qmc

namespace qmc {

// Reads a text file in large blocks, handing out chunks that end at a line
// end, so that a reader holds only a block of the file at a time. A line
// longer than a block makes the block grow to hold it.
class ChunkedLines {
public:
    // Throws MeshError naming the file when it cannot be opened.
    explicit ChunkedLines(const std::string& path, std::size_t blockSize = 1 << 22);
    ~ChunkedLines();
    ChunkedLines(const ChunkedLines&) = delete;
    ChunkedLines& operator=(const ChunkedLines&) = delete;

    // The next run of whole lines (the last one may lack its line end); false
    // at the end of the file. Throws MeshError when reading fails.
    bool next(std::string_view& chunk);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t blockSize_;
    std::size_t handedOut_ = 0;  // bytes of data_ given out by the last next()
    bool atEnd_ = false;
};

}  // namespace qmc
