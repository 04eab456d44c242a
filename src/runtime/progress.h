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
//
// An operation of several steps (a file read, then the take-over's index
// and matches) gives each step its share of the bar (ProgressSteps), so
// that the bar neither sits full while later steps run nor starts again
// from nothing for each of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>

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
    // (a file written). It fills the share of the bar of the step it is in.
    void begin(std::uint64_t total) noexcept {
        const std::lock_guard lock(shareMutex_);
        done_.store(0, std::memory_order_relaxed);
        total_ = total;
        settled_.store(false, std::memory_order_relaxed);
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

    // The work is past its last check (its files are in place, or what it
    // tells next is its result): Cancel could stop nothing more. Until the
    // next piece begins.
    void settle() noexcept { settled_.store(true, std::memory_order_relaxed); }
    bool settled() const noexcept { return settled_.load(std::memory_order_relaxed); }

    // How far the work is, from 0 to 1; below 0 when the size of the piece
    // running is not known.
    double fraction() const noexcept {
        const std::lock_guard lock(shareMutex_);
        if (total_ == 0) return -1.0;
        const std::uint64_t done = done_.load(std::memory_order_relaxed);
        const double piece = done >= total_ ? 1.0 : static_cast<double>(done) / static_cast<double>(total_);
        return low_ + piece * (high_ - low_);
    }

private:
    friend class ProgressSteps;

    // The pieces that follow fill low..high, the bar at low meanwhile.
    void setShare(double low, double high) noexcept {
        const std::lock_guard lock(shareMutex_);
        low_ = low;
        high_ = high;
        total_ = 1;
        done_.store(0, std::memory_order_relaxed);
    }

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> settled_{false};
    std::atomic<std::uint64_t> done_{0};
    // What the bar shows but the count of done_, changed a few times per
    // operation: under the lock, so that a bar polled meanwhile never sees
    // a share without its piece.
    mutable std::mutex shareMutex_;
    std::uint64_t total_ = 0;
    double low_ = 0.0, high_ = 1.0;  // the share of the whole bar the piece fills
};

// The steps of a stretch of work and their shares of the bar. step(from,
// to) begins one: until the next, the pieces fill from..to of the share of
// the stretch (from 0 to 1 of it), and a step without pieces of its own
// (a sort, say) holds the bar at its start. Shares follow what each step
// takes on big meshes, so the bar moves roughly with the time. Nested
// stretches divide the share of the step they are in. When the object goes
// after a step, the bar stands at the end of the last step, and pieces
// that follow without a step of their own fill what is left of the share
// around it. Nothing with no Progress (nobody watching).
class ProgressSteps {
public:
    explicit ProgressSteps(Progress* progress) noexcept : progress_(progress) {
        if (!progress_) return;
        const std::lock_guard lock(progress_->shareMutex_);
        low_ = progress_->low_;
        high_ = progress_->high_;
    }
    ~ProgressSteps() {
        if (progress_ && stepped_) progress_->setShare(at(reached_), high_);
    }
    ProgressSteps(const ProgressSteps&) = delete;
    ProgressSteps& operator=(const ProgressSteps&) = delete;

    void step(double from, double to) noexcept {
        reached_ = to;
        stepped_ = true;
        if (!progress_) return;
        progress_->setShare(at(from), at(to));
        progress_->settled_.store(false, std::memory_order_relaxed);
    }

private:
    double at(double part) const noexcept { return low_ + part * (high_ - low_); }

    Progress* progress_;
    double low_ = 0.0, high_ = 1.0;  // the share of the stretch
    double reached_ = 0.0;
    bool stepped_ = false;
};

// A check where there may be nobody watching (progress null).
inline void checkCancel(const Progress* progress) {
    if (progress) progress->check();
}

}  // namespace qmc
