// Runs the built command-line tool through the shell, capturing stdout,
// stderr (through a file in the test's folder) and the exit status.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace qmc::test {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// With timeoutSeconds, a run that hangs is killed (status 137) instead of
// hanging the test.
inline CliRun runProgram(const std::string& program, const std::string& args, const TempDir& dir,
                         int timeoutSeconds = 0) {
    const std::string errFile = dir.file("stderr.txt");
    const std::string limit = timeoutSeconds > 0 ? "timeout -s KILL " + std::to_string(timeoutSeconds) + " " : "";
    const std::string command = limit + quote(program) + " " + args + " 2>" + quote(errFile);
    CliRun r{};
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = readBytes(errFile);
    return r;
}

inline CliRun runCli(const std::string& args, const TempDir& dir, int timeoutSeconds = 0) {
    return runProgram(QMC_CLI_EXE, args, dir, timeoutSeconds);
}

}  // namespace qmc::test
