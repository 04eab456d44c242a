// quorvex-mesh: the command-line front end over the core's operations.
//
// Exit status: 0 when every FILE was converted, 1 when any failed (each
// failure is one line "quorvex-mesh: FILE: reason" on stderr, the other
// files are still converted), 2 for a usage error.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console_feedback.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/mesh_record.h"
#include "operations/export_operations.h"
#include "operations/import_operations.h"
#include "stored_settings.h"

#ifndef QMC_VERSION
#define QMC_VERSION "0.0.0"
#endif

namespace {

using qmc::cli::ConsoleFeedback;

// Options whose value is always the next argument, even when it is empty or
// starts with "-" ("--scale -100", "--scale ''").
const char* const kValueOptions[] = {"--scale", "--bones", "--radiosity", "--output"};
// The argument parser reads "--scale=" as a missing value, so an empty value
// travels under this stand-in and is turned back after parsing.
const std::string kEmptyValue = "\x01";

std::vector<std::string> joinOptionValues(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool takesValue = false;
        for (const char* option : kValueOptions) takesValue = takesValue || arg == option;
        if (takesValue && i + 1 < argc) {
            const std::string value = argv[++i];
            arg += "=" + (value.empty() ? kEmptyValue : value);
        }
        args.push_back(std::move(arg));
    }
    return args;
}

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

struct Options {
    std::vector<std::string> files;
    bool quiet = false;
    std::string scale;
    std::string bones;
    std::string radiosity;
    std::string output;
};

// from-obj for one file: load, take bones and radiosity over, save.
void fromObj(const std::string& file, const Options& o, const std::string& scale, ConsoleFeedback& feedback) {
    qmc::MeshRecord mesh;
    qmc::loadOBJFile(file, mesh, feedback);
    if (!o.bones.empty() && !qmc::importBones(o.bones, mesh, scale, feedback))
        throw qmc::MeshError(o.bones, "has no bones to take over");
    if (!o.radiosity.empty() && !qmc::importRadiosity(o.radiosity, mesh, feedback))
        throw qmc::MeshError(o.radiosity, "has no second texture coordinate set (radiosity) to take over");
    qmc::saveAsAMS(mesh, file, scale, feedback, o.output);
}

void info(const std::string& file) {
    ConsoleFeedback silent(true), counts(false);
    qmc::MeshRecord mesh;
    if (qmc::hasExtension(file, ".obj"))
        qmc::loadOBJFile(file, mesh, silent);
    else
        mesh = qmc::readGameMesh(file, silent);
    qmc::reportCounts(mesh, counts);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string storeNote = qmc::settings::available()
                                      ? "without it, the percentage stored by the desktop program (100 when none)"
                                      : "without it, 100 (this build has no settings store)";
    CLI::App app{"Converts the game's meshes (.ams text, .wms binary) to and from Wavefront OBJ + MTL."};
    app.name("quorvex-mesh");
    app.set_version_flag("--version", std::string("quorvex-mesh ") + QMC_VERSION);
    app.require_subcommand(1);

    Options o;
    CLI::App* toObj = app.add_subcommand("to-obj", "game mesh (.ams/.wms) -> .obj + .mtl beside it");
    toObj->add_option("--scale", o.scale, "export percentage, 100 = unchanged; " + storeNote);
    toObj->add_flag("--quiet", o.quiet, "leave out the debug lines");
    toObj->add_option("FILE", o.files, "game meshes to convert")->required();

    CLI::App* toAms = app.add_subcommand("to-ams", "binary game mesh (.wms) -> .ams beside it");
    toAms->add_flag("--quiet", o.quiet, "leave out the debug lines");
    toAms->add_option("FILE", o.files, "binary game meshes to convert")->required();

    CLI::App* fromObjCmd = app.add_subcommand("from-obj", "OBJ (+ its MTL) -> .ams beside it");
    fromObjCmd->add_option("--scale", o.scale, "import percentage, 100 = unchanged; " + storeNote);
    fromObjCmd->add_option("--bones", o.bones, "take bone names and weights over from this game mesh");
    fromObjCmd->add_option("--radiosity", o.radiosity, "take the second UV set over from this game mesh");
    fromObjCmd->add_option("--output", o.output, "write the .ams here instead of beside the OBJ file");
    fromObjCmd->add_flag("--quiet", o.quiet, "leave out the debug lines");
    fromObjCmd->add_option("FILE", o.files, "Wavefront OBJ files")->required();

    CLI::App* infoCmd = app.add_subcommand("info", "counts of a game mesh or OBJ file");
    infoCmd->add_option("FILE", o.files, "game meshes or OBJ files")->required();

    std::vector<std::string> args = joinOptionValues(argc, argv);
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    try {
        app.parse(args);
        if (fromObjCmd->parsed() && !o.output.empty() && o.files.size() > 1)
            throw CLI::ValidationError("--output", "takes one FILE only");
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    for (std::string* value : {&o.scale, &o.bones, &o.radiosity, &o.output})
        if (*value == kEmptyValue) value->clear();
    const bool scaleGiven = toObj->count("--scale") + fromObjCmd->count("--scale") > 0;
    ConsoleFeedback feedback(o.quiet);
    if (toObj->parsed()) {
        const std::string scale = scaleGiven ? o.scale : qmc::settings::readScale(qmc::settings::kScaleToObj);
        return forEachFile(o.files, [&](const std::string& file) { qmc::convertToOBJ(file, scale, feedback); });
    }
    if (toAms->parsed()) return forEachFile(o.files, [&](const std::string& file) { qmc::convertToAMS(file, feedback); });
    if (fromObjCmd->parsed()) {
        const std::string scale = scaleGiven ? o.scale : qmc::settings::readScale(qmc::settings::kScaleFromObj);
        return forEachFile(o.files, [&](const std::string& file) { fromObj(file, o, scale, feedback); });
    }
    return forEachFile(o.files, [&](const std::string& file) {
        if (o.files.size() > 1) std::printf("%s\n", file.c_str());
        info(file);
    });
}
