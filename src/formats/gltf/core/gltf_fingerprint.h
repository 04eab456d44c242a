// A 64-bit fingerprint of bytes, to tell whether a glTF file is still
// exactly what to-gltf wrote (see gltf_record.h). Not a
// cryptographic hash: it notices edits, it does not resist forgery, and a
// forged file can only make the reader fail, never overrun anything.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qmc {

class Fingerprint {
public:
    // The same bytes give the same value however they are cut into calls.
    void add(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        total_ += size;
        if (pendingSize_ > 0) {
            const std::size_t take = size < 8 - pendingSize_ ? size : 8 - pendingSize_;
            std::memcpy(pending_ + pendingSize_, p, take);
            pendingSize_ += take;
            p += take;
            size -= take;
            if (pendingSize_ < 8) return;
            mix(load(pending_));
            pendingSize_ = 0;
        }
        for (; size >= 8; p += 8, size -= 8) mix(load(p));
        std::memcpy(pending_, p, size);
        pendingSize_ = size;
    }
    void addNumber(uint64_t value) {
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
        add(bytes, 8);
    }
    void addText(std::string_view text) {
        addNumber(text.size());
        add(text.data(), text.size());
    }

    uint64_t value() const {
        uint64_t h = state_;
        uint64_t last = 0;
        for (std::size_t i = 0; i < pendingSize_; ++i) last |= uint64_t{pending_[i]} << (8 * i);
        h = step(h, last ^ (total_ << 3));
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDu;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53u;
        return h ^ (h >> 33);
    }

private:
    static uint64_t load(const unsigned char* p) {
        uint64_t w = 0;
        for (int i = 0; i < 8; ++i) w |= uint64_t{p[i]} << (8 * i);
        return w;
    }
    static uint64_t step(uint64_t h, uint64_t word) {
        return std::rotl(h ^ (word * 0x87C37B91114253D5u), 31) * 0x4CF5AD432745937Fu + 0x52DCE729u;
    }
    void mix(uint64_t word) { state_ = step(state_, word); }

    uint64_t state_ = 0x9E3779B97F4A7C15u;
    uint64_t total_ = 0;
    unsigned char pending_[8] = {};
    std::size_t pendingSize_ = 0;
};

}  // namespace qmc
