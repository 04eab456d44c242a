// quorvex-mesh: the command-line front end over the core's operations.
//
// Exit status: 0 when every FILE was converted, 1 when any failed (each
// failure is one line "quorvex-mesh: FILE: reason" on stderr, the other
// files are still converted), 2 for a usage error.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console_feedback.h"
#include "model/mesh_error.h"
#include "model/mesh_record.h"
#include "operations/export_operations.h"

#ifndef QMC_VERSION
#define QMC_VERSION "0.0.0"
#endif

namespace {

using qmc::cli::ConsoleFeedback;

void reportFailure(const std::string& file, const std::string& reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "quorvex-mesh: %s: %s\n", file.c_str(), reason.c_str());
}

// The reason without the file name when the error is about this very file.
std::string reasonFor(const std::string& file, const qmc::MeshError& e) { return e.path() == file ? e.detail() : e.what(); }

// Runs one job per file; returns the exit status.
int forEachFile(const std::vector<std::string>& files, const std::function<void(const std::string&)>& job) {
    const bool progress = files.size() > 1 && isatty(STDERR_FILENO);
    int status = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (progress) std::fprintf(stderr, "[%zu/%zu] %s\n", i + 1, files.size(), files[i].c_str());
        try {
            job(files[i]);
        } catch (const qmc::MeshError& e) {
            reportFailure(files[i], reasonFor(files[i], e));
            status = 1;
        } catch (const std::exception& e) {
            reportFailure(files[i], e.what());
            status = 1;
        }
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Converts the game's meshes (.ams text, .wms binary) to and from Wavefront OBJ + MTL."};
    app.name("quorvex-mesh");
    app.set_version_flag("--version", std::string("quorvex-mesh ") + QMC_VERSION);
    app.require_subcommand(1);

    std::vector<std::string> files;
    bool quiet = false;

    CLI::App* toAms = app.add_subcommand("to-ams", "binary game mesh (.wms) -> .ams beside it");
    toAms->add_flag("--quiet", quiet, "leave out the debug lines");
    toAms->add_option("FILE", files, "game meshes to convert")->required();

    CLI::App* info = app.add_subcommand("info", "counts of a game mesh");
    info->add_option("FILE", files, "game meshes to look at")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    if (toAms->parsed()) {
        ConsoleFeedback feedback(quiet);
        return forEachFile(files, [&](const std::string& file) { qmc::convertToAMS(file, feedback); });
    }
    ConsoleFeedback silentReader(true), counts(false);
    return forEachFile(files, [&](const std::string& file) {
        const qmc::MeshRecord mesh = qmc::readGameMesh(file, silentReader);
        if (files.size() > 1) std::printf("%s\n", file.c_str());
        qmc::reportCounts(mesh, counts);
    });
}
