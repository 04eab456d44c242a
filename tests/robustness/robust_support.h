// What the robustness tests share: the peak memory of this process, a child
// process on a "full disk", and the rule that a failure names its file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "model/mesh_error.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define QMC_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QMC_TEST_UNDER_ASAN 1
#endif
#endif

namespace qmc::test {

// The failure is about the file.
inline bool namesFile(const MeshError& e, const std::string& path) { return e.path() == path; }

// The growth of resident memory from construction to the highest point
// since. Linux only (it resets the peak through /proc), and not under
// AddressSanitizer, whose shadow memory and quarantine swamp the figure.
class PeakMemory {
public:
    PeakMemory() {
#if defined(__linux__) && !defined(QMC_TEST_UNDER_ASAN)
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.close();
        if (!reset) return;
        const auto rss = statusKb("VmRSS:");
        if (rss) start_ = *rss;
        measurable_ = rss.has_value();
#endif
    }

    bool measurable() const { return measurable_; }

    std::size_t growthBytes() const {
        const auto peak = statusKb("VmHWM:");
        return peak && *peak > start_ ? (*peak - start_) * 1024 : 0;
    }

private:
    static std::optional<std::size_t> statusKb(const std::string& key) {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word)
            if (word == key) {
                std::size_t kb = 0;
                if (status >> kb) return kb;
            }
        return std::nullopt;
    }

    bool measurable_ = false;
    std::size_t start_ = 0;
};

constexpr std::size_t kMB = std::size_t{1} << 20;

// Every file in folder with its bytes, to see that a failed write left the
// folder exactly as it was (no changed file, no stray temporary file).
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        files[name] = entry.is_directory() ? "<folder>" : readBytes(entry.path().string());
    }
    return files;
}

#ifndef _WIN32
// Runs work in a child process and returns what work returns, or -1 when the
// child did not end normally (a crash, or still running after
// alarmSeconds). With fileSizeLimit, files cannot grow past that many
// bytes, the way a full disk stops a write, even for root. Outside the
// sanitizer build the child also has at most 4 GB of memory.
inline int inChild(const std::function<int()>& work, rlim_t fileSizeLimit = RLIM_INFINITY, unsigned alarmSeconds = 120) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        alarm(alarmSeconds);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
#ifndef QMC_TEST_UNDER_ASAN
        // A runaway child fails instead of taking the machine's memory.
        const rlimit memory{rlim_t{4} << 30, rlim_t{4} << 30};
        setrlimit(RLIMIT_AS, &memory);
#endif
        int code = 1;
        try {
            code = work();
        } catch (...) {
            code = 2;
        }
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
#endif

}  // namespace qmc::test
