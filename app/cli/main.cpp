// quorvex-mesh: the command-line front end over the core's operations.
// What the command line takes is one table (command_line.cpp); this file
// runs the subcommand it names.
//
// Exit status: 0 when every FILE was converted (and for check: clean), 1
// when any failed (each failure is one line "quorvex-mesh: FILE: reason" on
// stderr, the other files are still converted), 2 for a usage error.
#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "check_command.h"
#include "command_line.h"
#include "command_outputs.h"
#include "console_feedback.h"
#include "file_loop.h"
#include "formats/common/file_identity.h"
#include "formats/format_table.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/mesh_record.h"
#include "model/number_parse.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "model/texture_path.h"
#include "operations/export_operations.h"
#include "operations/gltf_operations.h"
#include "operations/import_operations.h"
#include "operations/mesh_edit.h"
#include "operations/mesh_files.h"
#include "operations/mesh_import.h"
#include "runtime/interrupt_cleanup.h"
#include "stored_settings.h"

#ifndef QMC_VERSION
#define QMC_VERSION "0.0.0"
#endif

namespace {

using qmc::Feedback;
using qmc::cli::CommandLine;
using qmc::cli::ConsoleFeedback;
using qmc::cli::forEachFile;
using qmc::cli::Output;

// The arguments after the program name, as UTF-8 (the form the core takes
// file names in). Windows hands argv over in the ANSI code page, which cannot
// spell every file name, so there they come from the wide command line.
std::vector<std::string> utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 1 ? static_cast<std::size_t>(size - 1) : 0, '\0');
        if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

void reportFailure(const std::string& file, const std::string& reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "quorvex-mesh: %s: %s\n", qmc::shownText(file).c_str(), qmc::shownText(reason).c_str());
}

// The percentage of the command, or the one the desktop program stored.
struct NoStoredScale : std::runtime_error {
    using std::runtime_error::runtime_error;
};
qmc::Scale scaleOf(const CommandLine& line, const char* storedKey) {
    if (line.has("--scale")) return qmc::Scale(line.value("--scale"));
    std::string stored;
    try {
        stored = qmc::settings::readScale(storedKey);
    } catch (const std::exception& e) {
        // Going on with 100 would convert at a size the modder did not choose.
        throw NoStoredScale(std::string("cannot read the percentage stored by the desktop program (") + e.what() +
                            "); give it with --scale");
    }
    // A percentage set long ago in the desktop program would otherwise
    // resize every file of a script without a word.
    qmc::Scale scale(stored);
    if (!scale.leavesPositions())
        std::fprintf(stderr, "quorvex-mesh: scaling to %s %% (stored by the desktop program; give --scale to choose)\n",
                     qmc::shownText(scale.text()).c_str());
    return scale;
}

// A take-over source must be a game mesh by its name, before any file is read.
bool sourcesAreGameMeshes(const CommandLine& line, std::initializer_list<const char*> options) {
    for (const char* option : options) {
        const std::string source = line.value(option);
        if (!source.empty() && !qmc::namesGameMesh(source)) {
            reportFailure(source, "not a game mesh (the name must end in " + qmc::extensionsOf(qmc::isGameMesh) + ")");
            return false;
        }
    }
    return true;
}

// from-obj and from-gltf for one file: what the command's options ask of
// the import (the command line's table gives each command only its own).
void importFile(const std::string& file, qmc::FileFormat format, const CommandLine& line, const qmc::Scale& scale,
                Feedback& feedback) {
    qmc::importToAMS({.input = file,
                      .format = format,
                      .scale = scale,
                      .bonesFrom = line.value("--bones"),
                      .radiosityFrom = line.value("--radiosity"),
                      .materialsFrom = line.value("--materials"),
                      .output = line.value("--output"),
                      .replaced = qmc::cli::replacedOf(line)},
                     feedback);
}

void info(const std::string& file, Output& output, bool sharesCores) {
    ConsoleFeedback silent(output, true, sharesCores), counts(output, false, sharesCores);
    // Only counts, materials and bone names are shown: the big arrays are
    // read and checked but not kept.
    const qmc::MeshSummary summary = qmc::summarizeMeshFile(file, silent);
    const qmc::MeshRecord& mesh = summary.rest;
    qmc::reportCounts(summary, counts);
    for (std::size_t i = 0; i < mesh.materials.size(); ++i) {
        const qmc::Material& m = mesh.materials[i];
        output.line("Material " + std::to_string(i + 1) + ": " + m.name);
        output.line("  " + qmc::materialSummary(m));
    }
    for (std::size_t i = 0; i < mesh.boneNames.size(); ++i)
        if (!mesh.boneNames[i].empty()) output.line("Bone " + std::to_string(i) + ": " + mesh.boneNames[i]);
}

// The edit options, already checked by the command line's table.
qmc::MaterialEdits materialEdits(const CommandLine& line) {
    qmc::MaterialEdits edits;
    auto bits = [](const std::string& list) {
        std::vector<int> out;
        for (const std::string& name : qmc::cli::flagNameList(list)) out.push_back(qmc::flagBitByName(name));
        return out;
    };
    if (line.has("--flags")) edits.flags = *qmc::parseInt32(line.value("--flags"));
    if (line.has("--set")) edits.setFlags = bits(line.value("--set"));
    if (line.has("--clear")) edits.clearFlags = bits(line.value("--clear"));
    if (line.has("--texture")) edits.texture = line.value("--texture");
    if (line.has("--src-blend")) edits.srcBlend = *qmc::parseInt32(line.value("--src-blend"));
    if (line.has("--dst-blend")) edits.dstBlend = *qmc::parseInt32(line.value("--dst-blend"));
    if (line.has("--power")) edits.power = *qmc::parseFloat32(line.value("--power"));
    return edits;
}

// edit for one file: a game mesh in, its text form out (an existing file kept as .bak).
void edit(const std::string& file, const CommandLine& line, const qmc::MaterialEdits& edits, Feedback& feedback) {
    qmc::MeshRecord mesh = qmc::readGameMesh(file, feedback);
    const std::string output = line.has("--output") ? line.value("--output") : *qmc::stripExtension(file) + ".ams";
    // Editing a text mesh in place is what edit is for (the old file is kept
    // as .bak); writing text over a binary mesh or any other input is not.
    if (!qmc::namesFormat(file, qmc::FileFormat::ams)) qmc::refuseToOverwriteInput(output, {file});
    for (std::size_t i : qmc::selectMaterials(mesh, line.value("--material"), file))
        qmc::applyMaterialEdits(mesh.materials[i], edits);
    qmc::saveWithBackup(output, mesh, feedback, qmc::cli::replacedOf(line));
}

// The number of files done at once: --jobs, else one per core.
unsigned jobsOf(const CommandLine& line) {
    if (line.has("--jobs")) return static_cast<unsigned>(*qmc::parseInt32(line.value("--jobs")));
    return std::max(1u, std::thread::hardware_concurrency());
}

int run(const CommandLine& line) {
    const std::string& command = line.subcommand;
    const bool quiet = line.has("--quiet");
    const qmc::Replaced replaced = qmc::cli::replacedOf(line);
    if (!qmc::cli::outputsAreDistinct(line)) return 2;
    // Each file's job, with the Feedback that prints into the file's output.
    using Work = std::function<void(const std::string&, Feedback&)>;
    auto each = [&](const Work& work) {
        return forEachFile(line.files, jobsOf(line), [&](const std::string& file, Output& output, bool sharesCores) {
            ConsoleFeedback feedback(output, quiet, sharesCores);
            work(file, feedback);
        });
    };
    if (command == "to-obj") {
        const qmc::Scale scale = scaleOf(line, qmc::settings::kScaleToObj);
        return each([&](const std::string& file, Feedback& f) { qmc::convertToOBJ(file, scale, f, replaced); });
    }
    if (command == "to-ams")
        return each([&](const std::string& file, Feedback& f) { qmc::convertToAMS(file, f, replaced); });
    if (command == "to-wms")
        return each([&](const std::string& file, Feedback& f) { qmc::convertToWMS(file, f, replaced); });
    if (command == "from-obj") {
        const qmc::Scale scale = scaleOf(line, qmc::settings::kScaleFromObj);
        if (!sourcesAreGameMeshes(line, {"--bones", "--radiosity"})) return 1;
        return each(
            [&](const std::string& file, Feedback& f) { importFile(file, qmc::FileFormat::obj, line, scale, f); });
    }
    if (command == "to-gltf") {
        const qmc::Scale scale = scaleOf(line, qmc::settings::kScaleToObj);
        const qmc::GltfForm form = line.has("--text") ? qmc::GltfForm::text : qmc::GltfForm::binary;
        return each([&](const std::string& file, Feedback& f) { qmc::convertToGLTF(file, scale, f, form, replaced); });
    }
    if (command == "from-gltf") {
        const qmc::Scale scale = scaleOf(line, qmc::settings::kScaleFromObj);
        if (!sourcesAreGameMeshes(line, {"--materials"})) return 1;
        return each(
            [&](const std::string& file, Feedback& f) { importFile(file, qmc::FileFormat::gltf, line, scale, f); });
    }
    if (command == "edit") {
        const qmc::MaterialEdits edits = materialEdits(line);
        return each([&](const std::string& file, Feedback& f) { edit(file, line, edits, f); });
    }
    const bool several = line.files.size() > 1;
    if (command == "check") {
        std::atomic<bool> clean{true};
        const int status =
            forEachFile(line.files, jobsOf(line), [&](const std::string& file, Output& output, bool sharesCores) {
                if (several) output.line(file);
                if (!qmc::cli::checkFile(file, output, sharesCores)) clean = false;
            });
        return status == 0 && clean ? 0 : 1;
    }
    return forEachFile(line.files, jobsOf(line), [&](const std::string& file, Output& output, bool sharesCores) {
        if (several) output.line(file);
        info(file, output, sharesCores);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string storeNote = qmc::settings::available()
                                      ? "without it, the percentage stored by the desktop program (100 when none)"
                                      : "without it, 100 (this build has no settings store)";
    const auto parsed = qmc::cli::parseCommandLine(utf8Arguments(argc, argv), storeNote, QMC_VERSION);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    qmc::removeTemporaryFilesOnInterrupt();
    int status = 1;
    try {
        status = run(std::get<CommandLine>(parsed));
    } catch (const NoStoredScale& e) {
        std::fprintf(stderr, "quorvex-mesh: %s\n", qmc::shownText(e.what()).c_str());
    }
    // Output that never arrived (a full disk, a closed pipe) is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quorvex-mesh: cannot write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
