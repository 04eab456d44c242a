// How far a long operation has got, and the user's wish to stop it. The
// desktop program runs an operation on a thread of its own, shows how far
// it is and offers a Cancel button; the command line watches nothing.
//
// The operation's loops over big data report here a block at a time (a
// block read by InputFile, a block written by AtomicFile, a slice of the
// take-over's matches), never per element: a report is two relaxed atomic
// operations. A report after cancel() throws Cancelled, which every
// operation undoes as it undoes a failure (temporary files removed, the
// caller's mesh untouched).
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

namespace qmc {

// Not a MeshError: nothing is wrong with any file, and the readers that
// turn a failure to read into a message of their own let it pass.
class Cancelled final : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

class Progress {
public:
    // From any thread: the work ends with Cancelled at its next report.
    void cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelRequested() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

    // A piece of the work of total units (the bytes of a file read) begins
    // and takes the place of the one before; 0 when its size is not known
    // (a file written).
    void begin(std::uint64_t total) noexcept {
        done_.store(0, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
    }
    // units more of the piece are done. Throws Cancelled.
    void advance(std::uint64_t units) {
        done_.fetch_add(units, std::memory_order_relaxed);
        check();
    }
    // Throws Cancelled when cancel() was called.
    void check() const {
        if (cancelRequested()) throw Cancelled();
    }

    // How far the piece is, from 0 to 1; below 0 when its size is not known.
    double fraction() const noexcept {
        const std::uint64_t total = total_.load(std::memory_order_relaxed);
        if (total == 0) return -1.0;
        const std::uint64_t done = done_.load(std::memory_order_relaxed);
        return done >= total ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> done_{0};
};

// A check where there may be nobody watching (progress null).
inline void checkCancel(const Progress* progress) {
    if (progress) progress->check();
}

}  // namespace qmc
