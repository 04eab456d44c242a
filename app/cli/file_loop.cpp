#include "file_loop.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "model/mesh_error.h"
#include "model/shown_text.h"

namespace qmc::cli {
namespace {

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// The reason without the file name when the error is about this very file.
std::string reasonFor(const std::string& file, const MeshError& e) { return e.path() == file ? e.detail() : e.what(); }

struct Done {
    Output output;
    bool failed = false;
    bool ready = false;
};

// Runs one job, turning a failure into its line on the job's stderr.
void runOne(const std::string& file, const FileJob& job, bool sharesCores, Done& done) {
    std::string reason;
    try {
        job(file, done.output, sharesCores);
    } catch (const std::bad_alloc&) {
        reason = "not enough memory";
    } catch (const MeshError& e) {
        reason = reasonFor(file, e);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!reason.empty()) {
        done.failed = true;
        done.output.errorLine("quorvex-mesh: " + file + ": " + reason);
    }
}

void print(const Output& output) {
    std::fwrite(output.out.data(), 1, output.out.size(), stdout);
    // Standard output first, so that a terminal shows the lines in order.
    std::fflush(stdout);
    std::fwrite(output.err.data(), 1, output.err.size(), stderr);
}

}  // namespace

int forEachFile(const std::vector<std::string>& files, unsigned jobs, const FileJob& job) {
    const bool progress = files.size() > 1 && stderrIsTerminal();
    std::vector<Done> done(files.size());
    int status = 0;
    auto printDone = [&](std::size_t i) {
        if (progress) std::fprintf(stderr, "[%zu/%zu] %s\n", i + 1, files.size(), shownText(files[i]).c_str());
        print(done[i].output);
        done[i].output = {};
        if (done[i].failed) status = 1;
    };
    const std::size_t workers = std::min<std::size_t>(std::max(jobs, 1u), files.size());
    if (workers <= 1) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            runOne(files[i], job, false, done[i]);
            printDone(i);
        }
        return status;
    }
    // The workers take the next file as they finish one; this thread prints
    // each file's output as soon as it and every file before it are done.
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < workers; ++t)
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < files.size(); i = next++) {
                runOne(files[i], job, true, done[i]);
                const std::lock_guard<std::mutex> lock(mutex);
                done[i].ready = true;
                finished.notify_all();
            }
        });
    for (std::size_t i = 0; i < files.size(); ++i) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return done[i].ready; });
        }
        printDone(i);
    }
    for (std::thread& t : threads) t.join();
    return status;
}

}  // namespace qmc::cli
