// Whole-file reading and line walking for the text readers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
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
    explicit LineCursor(std::string_view text) : text_(text) {}

    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const char* begin = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        const char* p = begin;
        while (p != end && *p != '\n' && *p != '\r') ++p;
        line = std::string_view(begin, static_cast<std::size_t>(p - begin));
        if (p != end && *p == '\r' && p + 1 != end && p[1] == '\n') ++p;
        pos_ = static_cast<std::size_t>(p - text_.data()) + (p != end ? 1 : 0);
        ++lineNumber_;
        return true;
    }

    // 1-based number of the line last returned.
    std::size_t lineNumber() const { return lineNumber_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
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
    std::string buffer_;
    std::size_t blockSize_;
    std::size_t handedOut_ = 0;  // bytes of buffer_ given out by the last next()
    bool atEnd_ = false;
};

}  // namespace qmc
