// qmc_measure OUT COMMAND...: runs COMMAND and writes to the file OUT its
// wall seconds, its peak memory in KB and its minor page faults (the
// child's own, from wait4), for scripts/bench-cli.sh. A process of its own,
// small and linked without the C++ runtime, since a child's peak memory
// cannot read below that of the process it was forked from, and forking a
// big one (Python) costs milliseconds that a 10k-triangle file would be
// blamed for.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qmc_measure OUT COMMAND...\n");
        return 2;
    }
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child < 0) return 126;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) return 126;
    clock_gettime(CLOCK_MONOTONIC, &end);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 126;
    const double seconds =
        static_cast<double>(end.tv_sec - start.tv_sec) + 1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
    std::fprintf(out, "%.6f %ld %ld\n", seconds, usage.ru_maxrss, usage.ru_minflt);
    std::fclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
