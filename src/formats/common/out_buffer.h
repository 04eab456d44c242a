// Output for the writers: text is formatted into a large buffer and handed
// to an AtomicFile in big blocks. Lines end in CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "formats/common/atomic_file.h"
#include "model/number_text.h"

namespace qmc {

class OutBuffer {
public:
    explicit OutBuffer(AtomicFile& file) : file_(file), buffer_(new char[kCapacity]) {}
    ~OutBuffer() = default;
    OutBuffer(const OutBuffer&) = delete;
    OutBuffer& operator=(const OutBuffer&) = delete;

    OutBuffer& text(std::string_view s) {
        if (s.size() > kCapacity - used_) {
            flush();
            if (s.size() > kCapacity) {  // longer than the whole buffer: straight to the file
                file_.write(s);
                return *this;
            }
        }
        std::memcpy(buffer_.get() + used_, s.data(), s.size());
        used_ += s.size();
        return *this;
    }
    // n tabs, at most eight: the deepest nesting the text form has is three.
    OutBuffer& tabs(int n) {
        static constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t";
        return text(kTabs.substr(0, static_cast<std::size_t>(n < 0 ? 0 : n)));
    }
    OutBuffer& integer(int64_t v) {
        return number([v](char* p) { return writeInt(p, v); });
    }
    OutBuffer& real(float v) {
        return number([v](char* p) { return writeFloat(p, v); });
    }
    OutBuffer& realDouble(double v) {
        return number([v](char* p) { return writeDouble(p, v); });
    }
    OutBuffer& endLine() { return text(std::string_view("\r\n", 2)); }
    // Sends what is buffered to the file.
    void flush() {
        file_.write(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

private:
    // Written out when full: big blocks, and small enough to stay in cache.
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;

    template <class F>
    OutBuffer& number(F write) {
        if (kCapacity - used_ < static_cast<std::size_t>(kMaxNumberText)) flush();
        char* begin = buffer_.get() + used_;
        used_ += static_cast<std::size_t>(write(begin) - begin);
        return *this;
    }

    AtomicFile& file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace qmc
