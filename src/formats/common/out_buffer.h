// Output for the writers: text is formatted into a large buffer and handed
// to an AtomicFile in big blocks. Lines end in CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/common/atomic_file.h"
#include "model/number_text.h"

namespace qmc {

class OutBuffer {
public:
    explicit OutBuffer(AtomicFile& file) : file_(file) { buffer_.reserve(kFlushAt + 4096); }
    ~OutBuffer() = default;
    OutBuffer(const OutBuffer&) = delete;
    OutBuffer& operator=(const OutBuffer&) = delete;

    OutBuffer& text(std::string_view s) {
        buffer_.append(s);
        flushIfFull();
        return *this;
    }
    OutBuffer& tabs(int n) {
        buffer_.append(static_cast<std::size_t>(n), '\t');
        return *this;
    }
    OutBuffer& integer(int64_t v) { return number([v](char* p) { return writeInt(p, v); }); }
    OutBuffer& real(float v) { return number([v](char* p) { return writeFloat(p, v); }); }
    OutBuffer& realDouble(double v) { return number([v](char* p) { return writeDouble(p, v); }); }
    OutBuffer& endLine() {
        buffer_.append("\r\n", 2);
        flushIfFull();
        return *this;
    }
    // Sends what is buffered to the file.
    void flush() {
        file_.write(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 20;

    template <class F>
    OutBuffer& number(F write) {
        const std::size_t old = buffer_.size();
        buffer_.resize(old + kMaxNumberText);
        char* begin = buffer_.data() + old;
        buffer_.resize(old + static_cast<std::size_t>(write(begin) - begin));
        return *this;
    }
    void flushIfFull() {
        if (buffer_.size() >= kFlushAt) flush();
    }

    AtomicFile& file_;
    std::string buffer_;
};

}  // namespace qmc
