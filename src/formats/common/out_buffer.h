// Output for the writers: text is formatted into a large buffer and handed
// to an AtomicFile in big blocks. Lines end in CR LF. A buffer without a
// file grows instead: it holds a piece of a file formatted on another
// thread (see format_in_order.h).
#pragma once

#include <algorithm>
#include <bit>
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
    explicit OutBuffer(AtomicFile& file) : file_(&file), buffer_(new char[kCapacity]), capacity_(kCapacity) {}
    OutBuffer() = default;
    ~OutBuffer() = default;
    OutBuffer(const OutBuffer&) = delete;
    OutBuffer& operator=(const OutBuffer&) = delete;

    OutBuffer& text(std::string_view s) {
        if (s.size() > capacity_ - used_) {
            if (!file_) {
                grow(s.size());
            } else {
                flush();
                if (s.size() > capacity_) {  // longer than the whole buffer: straight to the file
                    file_->write(s);
                    return *this;
                }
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
    // Meshes repeat many values (weights, texture coordinates, colours), and
    // formatting to seven digits costs more than looking the text up: the
    // texts of recent values are kept in a small table by their bits.
    OutBuffer& real(float v) { return text(realText(v)); }
    // The text real(v) writes; it stays valid until the next call of real()
    // or realText().
    std::string_view realText(float v) {
        const uint32_t bits = std::bit_cast<uint32_t>(v);
        Recent& r = recent_[(bits * 2654435761u) >> (32 - kRecentBits)];
        if (r.length == 0 || r.bits != bits) {
            char text[kMaxNumberText];
            const auto length = static_cast<std::size_t>(writeFloat(text, v) - text);
            if (length > sizeof r.text) {
                std::memcpy(long_, text, length);
                return {long_, length};
            }
            r.bits = bits;
            r.length = static_cast<uint8_t>(length);
            std::memcpy(r.text, text, length);
        }
        return {r.text, r.length};
    }
    // For a caller that writes a few numbers and texts in one go, without a
    // check each: room for n more bytes (no more than kMostRoom), at the
    // pointer returned; the caller hands the end of what it wrote to
    // advanceTo().
    static constexpr std::size_t kMostRoom = 4096;
    char* room(std::size_t n) {
        if (capacity_ - used_ < n) makeRoom(n);
        return buffer_.get() + used_;
    }
    void advanceTo(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
    OutBuffer& realDouble(double v) {
        return number([v](char* p) { return writeDouble(p, v); });
    }
    OutBuffer& endLine() { return text(std::string_view("\r\n", 2)); }
    // Sends what is buffered to the file.
    void flush() {
        file_->write(held());
        used_ = 0;
    }
    // Sends what is buffered, then what other holds, to the file; other is
    // emptied.
    void flushWith(OutBuffer& other) {
        flush();
        file_->write(other.held());
        other.used_ = 0;
    }

    // What a buffer without a file holds.
    std::string_view held() const { return {buffer_.get(), used_}; }

private:
    // Written out when full: big blocks, and small enough to stay in cache.
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;

    template <class F>
    OutBuffer& number(F write) {
        if (capacity_ - used_ < static_cast<std::size_t>(kMaxNumberText)) {
            if (file_)
                flush();
            else
                grow(kMaxNumberText);
        }
        char* begin = buffer_.get() + used_;
        used_ += static_cast<std::size_t>(write(begin) - begin);
        return *this;
    }

    [[gnu::noinline]] void makeRoom(std::size_t n) {
        if (file_)
            flush();
        else
            grow(n);
    }

    // Room for `more` bytes in a buffer without a file: at least doubles, so
    // that a buffer reused for pieces of a like size soon stops growing.
    [[gnu::noinline]] void grow(std::size_t more) {
        const std::size_t capacity = std::max({2 * capacity_, used_ + more, kCapacity});
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (used_ > 0) std::memcpy(bigger.get(), buffer_.get(), used_);
        buffer_ = std::move(bigger);
        capacity_ = capacity;
    }

    static constexpr int kRecentBits = 10;
    struct Recent {
        uint32_t bits = 0;
        uint8_t length = 0;  // 0: empty
        char text[19];
    };

    AtomicFile* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::unique_ptr<Recent[]> recent_{new Recent[std::size_t{1} << kRecentBits]};
    char long_[kMaxNumberText];  // realText() of a value whose text does not fit a Recent
    std::size_t used_ = 0;
};

}  // namespace qmc
