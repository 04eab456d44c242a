// Formatting a big run of like lines (vertices, triangles) on two threads
// while the file still gets them in order. The run is cut in pieces; this
// thread formats the even ones straight into the file's buffer, a helper
// the odd ones into buffers of its own (two, so that it formats one while
// the other waits to be written), and each is written after the piece
// before it. The bytes are those one thread writes: each element's text
// depends on the element alone.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

#include "formats/common/out_buffer.h"
#include "runtime/work_sizes.h"

namespace qmc {

// When a run goes to two threads, and in pieces of how many elements. The
// bytes never depend on them; tests vary them to prove it.
struct FormatSplit {
    std::size_t twoFrom = kFormatOnTwoThreadsFrom;
    std::size_t piece = kFormatPiece;
};

// Calls format(buffer, i) for i in [0, n), the texts reaching out in that
// order: on two threads from split.twoFrom elements on.
template <class Format>
void formatInOrder(OutBuffer& out, std::size_t n, Format format, const FormatSplit& split = {}) {
    const std::size_t piece = std::max<std::size_t>(split.piece, 1);
    if (n < split.twoFrom || n <= piece) {
        for (std::size_t i = 0; i < n; ++i) format(out, i);
        return;
    }
    const std::size_t pieces = (n + piece - 1) / piece;
    auto formatPiece = [&](OutBuffer& to, std::size_t k) {
        const std::size_t end = std::min(n, (k + 1) * piece);
        for (std::size_t i = k * piece; i < end; ++i) format(to, i);
    };

    struct Slot {
        OutBuffer text;
        bool ready = false;  // formatted, not yet written
    };
    Slot buffers[2];
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;  // this thread failed: the helper gives up
    std::exception_ptr helperFailure;

    std::thread helper([&] {
        try {
            for (std::size_t k = 1; k < pieces; k += 2) {
                Slot& slot = buffers[(k / 2) % 2];
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return !slot.ready || stop; });
                    if (stop) return;
                }
                formatPiece(slot.text, k);
                {
                    std::lock_guard lock(mutex);
                    slot.ready = true;
                }
                changed.notify_all();
            }
        } catch (...) {
            {
                std::lock_guard lock(mutex);
                helperFailure = std::current_exception();
            }
            changed.notify_all();
        }
    });
    auto stopHelper = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        helper.join();
    };
    try {
        for (std::size_t k = 0; k < pieces; k += 2) {
            formatPiece(out, k);
            if (k + 1 == pieces) break;
            Slot& slot = buffers[(k / 2) % 2];
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return slot.ready || helperFailure; });
                if (!slot.ready) break;
            }
            out.flushWith(slot.text);
            {
                std::lock_guard lock(mutex);
                slot.ready = false;
            }
            changed.notify_all();
        }
    } catch (...) {
        stopHelper();
        throw;
    }
    helper.join();
    if (helperFailure) std::rethrow_exception(helperFailure);
}

}  // namespace qmc
