// quorvex-mesh: the command-line front end over the core's operations.
//
// Exit status: 0 when every FILE was converted, 1 when any failed (each
// failure is one line "quorvex-mesh: FILE: reason" on stderr, the other
// files are still converted), 2 for a usage error.
#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "check_command.h"
#include "console_feedback.h"
#include "formats/ams/ams_writer.h"
#include "formats/common/file_identity.h"
#include "gltf_commands.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/mesh_record.h"
#include "model/number_parse.h"
#include "model/number_text.h"
#include "model/texture_path.h"
#include "operations/export_operations.h"
#include "operations/import_operations.h"
#include "operations/mesh_edit.h"
#include "runtime/ascii.h"
#include "runtime/interrupt_cleanup.h"
#include "stored_settings.h"

#ifndef QMC_VERSION
#define QMC_VERSION "0.0.0"
#endif

namespace {

using qmc::cli::ConsoleFeedback;

// Options whose value is always the next argument, even when it is empty or
// starts with "-" ("--scale -100", "--scale ''").
const char* const kValueOptions[] = {"--scale",     "--bones", "--radiosity", "--output",  "--material",
                                     "--flags",     "--set",   "--clear",     "--texture", "--src-blend",
                                     "--dst-blend", "--power", "--materials"};
// The argument parser reads "--scale=" as a missing value, so an empty value
// travels under this stand-in and is turned back after parsing.
const std::string kEmptyValue = "\x01";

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

std::vector<std::string> joinOptionValues(const std::vector<std::string>& given) {
    std::vector<std::string> args;
    for (std::size_t i = 0; i < given.size(); ++i) {
        std::string arg = given[i];
        bool takesValue = false;
        for (const char* option : kValueOptions) takesValue = takesValue || arg == option;
        if (takesValue && i + 1 < given.size()) {
            const std::string value = given[++i];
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
std::string reasonFor(const std::string& file, const qmc::MeshError& e) {
    return e.path() == file ? e.detail() : e.what();
}

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// Runs one job per file; returns the exit status.
int forEachFile(const std::vector<std::string>& files, const std::function<void(const std::string&)>& job) {
    const bool progress = files.size() > 1 && stderrIsTerminal();
    int status = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (progress) std::fprintf(stderr, "[%zu/%zu] %s\n", i + 1, files.size(), files[i].c_str());
        try {
            job(files[i]);
        } catch (const std::bad_alloc&) {
            reportFailure(files[i], "not enough memory");
            status = 1;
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
    // edit
    std::string material;
    std::string flags, setFlags, clearFlags, texture, srcBlend, dstBlend, power;
};

// from-obj for one file: load, take bones and radiosity over, save.
void fromObj(const std::string& file, const Options& o, const std::string& scale, ConsoleFeedback& feedback) {
    if (!qmc::hasExtension(file, ".obj"))
        throw qmc::MeshError(file, "is not a Wavefront OBJ file (the name must end in .obj)");
    qmc::refuseToOverwriteInput(qmc::amsOutputPath(file, o.output), {file, o.bones, o.radiosity});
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
    for (std::size_t i = 0; i < mesh.materials.size(); ++i) {
        const qmc::Material& m = mesh.materials[i];
        std::printf("Material %zu: %s\n  flags %d (%s), srcBlend %d, dstBlend %d, power %s, texture %s\n", i + 1,
                    m.name.c_str(), m.flags, qmc::flagNames(m.flags).c_str(), m.srcBlend, m.dstBlend,
                    qmc::floatText(m.power).c_str(),
                    m.texture.empty() ? "(none)" : std::string(qmc::textTextureName(m.texture)).c_str());
    }
    for (std::size_t i = 0; i < mesh.boneNames.size(); ++i)
        if (!mesh.boneNames[i].empty()) std::printf("Bone %zu: %s\n", i, mesh.boneNames[i].c_str());
}

// A number as a person types one: sign, digits with at most one ".", an
// exponent; or &H / &O digits. The number rule elsewhere reads "abc" as 0,
// which for an option the user typed is a mistake to point out.
bool isNumberText(std::string_view text) {
    auto digits = [&](std::size_t& i, auto isDigit) {
        const std::size_t from = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        return i - from;
    };
    auto decimal = [](char c) { return qmc::isAsciiDigit(c); };
    std::size_t i = 0;
    if (text.size() > 2 && text[0] == '&') {
        const char base = qmc::asciiLower(text[1]);
        i = 2;
        if (base == 'h')
            digits(i, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
        else if (base == 'o')
            digits(i, [](char c) { return c >= '0' && c <= '7'; });
        return i == text.size() && i > 2;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits(i, decimal);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits(i, decimal);
    }
    if (mantissa == 0) return false;
    if (i < text.size() && qmc::asciiLower(text[i]) == 'e') {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits(i, decimal) == 0) return false;
    }
    return i == text.size();
}

// Reads the edit options into edits; a bad value is a usage error.
qmc::MaterialEdits materialEdits(const Options& o) {
    qmc::MaterialEdits edits;
    auto integer = [](const std::string& option, const std::string& text) {
        if (!isNumberText(text)) throw CLI::ValidationError(option, "\"" + text + "\" is not a number");
        const auto value = qmc::parseInt32(text);
        if (!value) throw CLI::ValidationError(option, "\"" + text + "\" is no whole number in range");
        return *value;
    };
    auto bits = [](const std::string& option, const std::string& list) {
        std::vector<int> out;
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            std::string name = list.substr(start, comma - start);
            name.erase(0, name.find_first_not_of(" \t"));
            name.erase(name.find_last_not_of(" \t") + 1);
            if (!name.empty()) {
                const int bit = qmc::flagBitByName(name);
                if (bit < 0) throw CLI::ValidationError(option, "no flag is called \"" + name + "\"");
                out.push_back(bit);
            }
            start = comma + 1;
        }
        return out;
    };
    if (!o.flags.empty()) edits.flags = integer("--flags", o.flags);
    if (!o.setFlags.empty()) edits.setFlags = bits("--set", o.setFlags);
    if (!o.clearFlags.empty()) edits.clearFlags = bits("--clear", o.clearFlags);
    if (!o.texture.empty()) edits.texture = o.texture;
    if (!o.srcBlend.empty()) edits.srcBlend = integer("--src-blend", o.srcBlend);
    if (!o.dstBlend.empty()) edits.dstBlend = integer("--dst-blend", o.dstBlend);
    if (!o.power.empty()) {
        if (!isNumberText(o.power)) throw CLI::ValidationError("--power", "\"" + o.power + "\" is not a number");
        const auto value = qmc::parseFloat32(o.power);
        if (!value) throw CLI::ValidationError("--power", "\"" + o.power + "\" is too large");
        edits.power = *value;
    }
    return edits;
}

// edit for one file: a game mesh in, its text form out (an existing file kept as .bak).
void edit(const std::string& file, const Options& o, const qmc::MaterialEdits& edits, ConsoleFeedback& feedback) {
    qmc::MeshRecord mesh = qmc::readGameMesh(file, feedback);
    const std::string output = o.output.empty() ? *qmc::stripExtension(file) + ".ams" : o.output;
    // Editing a text mesh in place is what edit is for (the old file is kept
    // as .bak); writing text over a binary mesh or any other input is not.
    if (!qmc::hasExtension(file, ".ams")) qmc::refuseToOverwriteInput(output, {file});
    for (std::size_t i : qmc::selectMaterials(mesh, o.material, file))
        qmc::applyMaterialEdits(mesh.materials[i], edits);
    qmc::saveWithBackup(output, mesh, feedback);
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

    CLI::App* editCmd = app.add_subcommand(
        "edit",
        "edits materials of game meshes; writes the text form (.ams) beside each, an .ams input kept as .ams.bak");
    editCmd->add_option("--material", o.material, "the material to edit, by number (from 1) or name; all when absent");
    editCmd->add_option("--flags", o.flags, "the whole flag word, a number");
    editCmd->add_option("--set", o.setFlags, "flags to set, by caption, comma-separated (\"2 Sided,Textured\")");
    editCmd->add_option("--clear", o.clearFlags, "flags to clear, by caption, comma-separated");
    editCmd->add_option("--texture", o.texture, "the texture's bare name (\"wood\")");
    editCmd->add_option("--src-blend", o.srcBlend, "source blend factor");
    editCmd->add_option("--dst-blend", o.dstBlend, "destination blend factor");
    editCmd->add_option("--power", o.power, "specular power");
    editCmd->add_option("--output", o.output, "write here instead of beside the input (one FILE only)");
    editCmd->add_flag("--quiet", o.quiet, "leave out the debug lines");
    editCmd->add_option("FILE", o.files, "game meshes (.ams/.wms)")->required();

    CLI::App* infoCmd = app.add_subcommand("info", "counts, materials and bones of a game mesh or OBJ file");
    infoCmd->add_option("FILE", o.files, "game meshes or OBJ files")->required();

    CLI::App* checkCmd = app.add_subcommand("check", "lists what the game may choke on in game meshes or OBJ files");
    checkCmd->add_option("FILE", o.files, "game meshes or OBJ files")->required();

    qmc::cli::GltfCommands gltf(app, storeNote);

    std::vector<std::string> args = joinOptionValues(utf8Arguments(argc, argv));
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    try {
        app.parse(args);
        gltf.finishParsing(kEmptyValue);
        if ((fromObjCmd->parsed() || editCmd->parsed()) && !o.output.empty() && o.files.size() > 1)
            throw CLI::ValidationError("--output", "takes one FILE only");
        if (editCmd->parsed() && !o.flags.empty() && !(o.setFlags.empty() && o.clearFlags.empty()))
            throw CLI::ValidationError("--flags", "cannot go with --set or --clear");
        for (const auto& [name, value] :
             {std::pair{"--bones", &o.bones}, {"--radiosity", &o.radiosity}, {"--output", &o.output}})
            if (*value == kEmptyValue) throw CLI::ValidationError(name, "needs a file name, not an empty text");
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    for (std::string* value : {&o.scale, &o.bones, &o.radiosity, &o.output, &o.material, &o.flags, &o.setFlags,
                               &o.clearFlags, &o.texture, &o.srcBlend, &o.dstBlend, &o.power})
        if (*value == kEmptyValue) value->clear();
    qmc::MaterialEdits edits;
    try {
        if (editCmd->parsed()) edits = materialEdits(o);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    const bool scaleGiven = toObj->count("--scale") + fromObjCmd->count("--scale") > 0;
    ConsoleFeedback feedback(o.quiet);
    qmc::removeTemporaryFilesOnInterrupt();
    auto dispatch = [&]() -> int {
        if (toObj->parsed()) {
            const std::string scale = scaleGiven ? o.scale : qmc::settings::readScale(qmc::settings::kScaleToObj);
            return forEachFile(o.files, [&](const std::string& file) { qmc::convertToOBJ(file, scale, feedback); });
        }
        if (toAms->parsed())
            return forEachFile(o.files, [&](const std::string& file) { qmc::convertToAMS(file, feedback); });
        if (fromObjCmd->parsed()) {
            const std::string scale = scaleGiven ? o.scale : qmc::settings::readScale(qmc::settings::kScaleFromObj);
            for (const std::string* source : {&o.bones, &o.radiosity})
                if (!source->empty() && !qmc::hasExtension(*source, ".ams") && !qmc::hasExtension(*source, ".wms")) {
                    reportFailure(*source, "not a game mesh (the name must end in .ams or .wms)");
                    return 1;
                }
            return forEachFile(o.files, [&](const std::string& file) { fromObj(file, o, scale, feedback); });
        }
        if (checkCmd->parsed()) return qmc::cli::checkFiles(o.files, forEachFile);
        if (gltf.parsed()) return gltf.run(forEachFile);
        if (editCmd->parsed())
            return forEachFile(o.files, [&](const std::string& file) { edit(file, o, edits, feedback); });
        return forEachFile(o.files, [&](const std::string& file) {
            if (o.files.size() > 1) std::printf("%s\n", file.c_str());
            info(file);
        });
    };
    const int status = dispatch();
    // Output that never arrived (a full disk, a closed pipe) is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quorvex-mesh: cannot write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
