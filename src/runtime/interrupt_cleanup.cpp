#include "runtime/interrupt_cleanup.h"

#include <atomic>
#include <csignal>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace qmc {
namespace {

// Two files per write (the data and, while a pair is replaced, the kept old
// file) for every write that may run at once.
constexpr int kSlots = 64;

// Names only, as the platform's path text; a null entry is free. The
// strings belong to the PendingFile's owner and live as long as the entry.
std::atomic<const std::filesystem::path::value_type*> pending[kSlots];

extern "C" void removePendingAndDie(int signal) {
    for (auto& entry : pending) {
        const auto* name = entry.load();
#ifdef _WIN32
        if (name) _wremove(name);
#else
        if (name) unlink(name);
#endif
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void removeTemporaryFilesOnInterrupt() {
#ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // A signal that the caller was started to ignore (nohup) stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
#else
    std::signal(SIGINT, removePendingAndDie);
    std::signal(SIGTERM, removePendingAndDie);
#endif
}

PendingFile::PendingFile(const std::filesystem::path& path) {
    for (int i = 0; i < kSlots; ++i) {
        const std::filesystem::path::value_type* expected = nullptr;
        if (pending[i].compare_exchange_strong(expected, path.c_str())) {
            slot_ = i;
            return;
        }
    }
}

PendingFile::~PendingFile() {
    if (slot_ >= 0) pending[slot_].store(nullptr);
}

}  // namespace qmc
