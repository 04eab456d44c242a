/*
 * Turns the argument list into a CommandLine using two tables: kSubcommands gives each subcommand
 * and what its FILE arguments are, and kOptions gives each option, the subcommands that take it
 * and its Kind. parseCommandLine registers every row with CLI11. Before that, joinOptionValues
 * glues each valued option to the argument after it, and refuseFlagValues rejects a flag written
 * with "=". After CLI11 parses, checkKind tests each given value against its Kind, then the rules
 * that span several options run. Every failure is a CLI11 ParseError and ends as exit status 2.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <sstream>

#include "formats/format_table.h"
#include "model/mesh_paths.h"
#include "model/number_parse.h"
#include "model/shown_text.h"
#include "operations/mesh_edit.h"
#include "runtime/ascii.h"

namespace qmc::cli {
namespace {

// One CLI11 subcommand; files is the help text of its required FILE arguments.
struct Subcommand {
    const char* name;
    const char* summary;
    const char* files;
};

// The parse loop walks this order and takes as line.subcommand the row that CLI11 marks as parsed.
const Subcommand kSubcommands[] = {
    {"to-obj", "game mesh (.ams/.wms) -> .obj + .mtl beside it", "game meshes to convert"},
    {"to-ams", "binary game mesh (.wms) -> .ams beside it", "binary game meshes to convert"},
    {"to-wms", "text game mesh (.ams) -> .wms beside it", "text game meshes to convert"},
    {"from-obj", "OBJ (+ its MTL) -> .ams beside it", "Wavefront OBJ files"},
    {"to-gltf", "game mesh (.ams/.wms) -> .glb beside it (with --text: .gltf + .bin)", "game meshes to convert"},
    {"from-gltf", "glTF (.glb or .gltf) -> .ams beside it", "glTF files"},
    {"edit", "edits materials of game meshes; writes the text form (.ams) beside each, an .ams input kept as .ams.bak",
     "game meshes (.ams/.wms)"},
    {"info", "counts, materials and bones of a game mesh, OBJ or glTF file", "game meshes, OBJ or glTF files"},
    {"check", "lists what the game may choke on in game meshes, OBJ or glTF files", "game meshes, OBJ or glTF files"},
};

// A flag is registered with add_flag and stored as empty text; every other kind is an add_option
// whose raw text checkKind tests after parsing.
enum class Kind {
    flag,
    text,         // any text, the empty one too
    percentage,   // any text: the number rule reads it (a text that is no number warns when it scales by 0)
    fileName,     // not empty
    wholeNumber,  // isNumberText, and an Int32 after rounding
    realNumber,   // isNumberText, and within the Float32 range
    flagNames,    // material flag captions, comma-separated
    jobs,         // a whole number from 1
};

// Two rows may share a name when they serve different subcommands (--scale, --output), so each
// subcommand's help shows its own wording.
struct Option {
    const char* subcommands;  // blank-separated
    const char* name;
    Kind kind;
    const char* help;  // "{store}" stands for where the percentage comes from without it
    const char* shortName = nullptr;
};

// Only --jobs has a shortName; joinOptionValues rewrites "-j" to "--jobs", so its value is joined
// like any long option's.
const Option kOptions[] = {
    {"to-obj to-gltf", "--scale", Kind::percentage, "export percentage, 100 = unchanged; {store}"},
    {"from-obj from-gltf", "--scale", Kind::percentage, "import percentage, 100 = unchanged; {store}"},
    {"to-gltf", "--text", Kind::flag, "write .gltf (JSON) + .bin instead of one .glb"},
    {"from-obj", "--bones", Kind::fileName, "take bone names and weights over from this game mesh"},
    {"from-obj", "--radiosity", Kind::fileName, "take the second UV set over from this game mesh"},
    {"from-gltf", "--materials", Kind::fileName,
     "take the game fields of materials (and bone numbers) the file lacks from this game mesh"},
    {"from-obj from-gltf", "--output", Kind::fileName, "write the .ams here instead of beside the input"},
    {"edit", "--output", Kind::fileName, "write here instead of beside the input (one FILE only)"},
    {"edit", "--material", Kind::text, "the material to edit, by number (from 1) or name; all when absent"},
    {"edit", "--flags", Kind::wholeNumber, "the whole flag word, a number"},
    {"edit", "--set", Kind::flagNames, "flags to set, by caption, comma-separated (\"2 Sided,Textured\")"},
    {"edit", "--clear", Kind::flagNames, "flags to clear, by caption, comma-separated"},
    {"edit", "--texture", Kind::text, "the texture's bare name (\"wood\")"},
    {"edit", "--src-blend", Kind::wholeNumber, "source blend factor"},
    {"edit", "--dst-blend", Kind::wholeNumber, "destination blend factor"},
    {"edit", "--power", Kind::realNumber, "specular power"},
    {"to-obj to-ams to-wms from-obj to-gltf from-gltf edit", "--no-backup", Kind::flag,
     "replace existing files without keeping the old ones as NAME.bak"},
    {"to-obj to-ams to-wms from-obj to-gltf from-gltf edit", "--quiet", Kind::flag, "leave out the debug lines"},
    {"to-obj to-ams to-wms from-obj to-gltf from-gltf edit info check", "--jobs", Kind::jobs,
     "files done at once (default: one per core); the output stays in the order of the files", "-j"},
};

// Splits the list on blanks by stream extraction, so only whole names match: "to-obj" is in
// "to-obj to-gltf", but "to" is not.
bool takes(const Option& o, std::string_view subcommand) {
    std::istringstream names(o.subcommands);
    std::string name;
    while (names >> name)
        if (name == subcommand) return true;
    return false;
}

// The argument parser reads "--scale=" as a missing value, so an empty value
// travels under this stand-in and is turned back after parsing.
const std::string kEmptyValue = "\x01";

// An option's value is always the next argument, even when it is empty or
// starts with "-" ("--scale -100", "--scale ''").
std::vector<std::string> joinOptionValues(const std::vector<std::string>& given) {
    // Example: {"--scale", "-100", "-j", "4", "a.ams"} becomes {"--scale=-100", "--jobs=4",
    // "a.ams"}. A valued option given as the last argument keeps no value, which CLI11 then
    // reports as missing.
    std::vector<std::string> args;
    for (std::size_t i = 0; i < given.size(); ++i) {
        std::string arg = given[i];
        // A short name goes as its long one, which takes "=value".
        for (const Option& o : kOptions)
            if (o.shortName && arg == o.shortName) arg = o.name;
        const bool takesValue = std::any_of(std::begin(kOptions), std::end(kOptions),
                                            [&](const Option& o) { return o.kind != Kind::flag && arg == o.name; });
        if (takesValue && i + 1 < given.size()) {
            const std::string value = given[++i];
            arg += "=" + (value.empty() ? kEmptyValue : value);
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// The empty-value marker is undone first, so every test below sees the text the user typed. A
// number kind must pass isNumberText before its range test, so "abc" is reported as no number
// rather than read as 0; "--jobs 0" passes that test but fails the jobs test. A flagNames value
// with no captions passes, since flagNameList drops empty ones.
void checkKind(const Option& o, std::string& value) {
    if (value == kEmptyValue) value.clear();
    const bool number = o.kind == Kind::wholeNumber || o.kind == Kind::realNumber || o.kind == Kind::jobs;
    if (o.kind == Kind::fileName && value.empty())
        throw CLI::ValidationError(o.name, "needs a file name, not an empty text");
    if (number && !isNumberText(value)) throw CLI::ValidationError(o.name, "\"" + value + "\" is not a number");
    if (o.kind == Kind::wholeNumber && !parseInt32(value))
        throw CLI::ValidationError(o.name, "\"" + value + "\" is no whole number in range");
    if (o.kind == Kind::jobs && !(parseInt32(value) && *parseInt32(value) >= 1))
        throw CLI::ValidationError(o.name, "\"" + value + "\" is not a number of jobs (1 or more)");
    if (o.kind == Kind::realNumber && !parseFloat32(value))
        throw CLI::ValidationError(o.name, "\"" + value + "\" is too large");
    if (o.kind == Kind::flagNames)
        for (const std::string& name : flagNameList(value))
            if (flagBitByName(name) < 0) throw CLI::ValidationError(o.name, "no flag is called \"" + name + "\"");
}

// "--text=no" would read as --text to the argument parser, and write the
// very form the user meant to turn off.
void refuseFlagValues(const std::vector<std::string>& given) {
    // Only "--name=value" arguments are looked at, and the name ends at the first "=".
    // joinOptionValues never joins a value onto a flag, so an "=" after a flag's name was typed by
    // the user.
    for (const std::string& arg : given) {
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos || arg.rfind("--", 0) != 0) continue;
        const std::string name = arg.substr(0, equals);
        for (const Option& o : kOptions)
            if (o.kind == Kind::flag && name == o.name)
                throw CLI::ValidationError(
                    name, "takes no value (\"" + shownText(arg) + "\"): give it alone, or leave it out");
    }
}

// The forms a command that writes the text form (.ams) must not write
// under another form's name (or the name of a file written beside one):
// the next program would misread the file.
void checkOutputForm(const std::string& output) {
    // writtenKindOf is asked only about formats other than the game text form; a non-empty answer
    // names the form the output name belongs to, and the command is refused.
    const std::string_view other =
        writtenKindOf(output, [](const MeshFormat& f) { return f.role != FormatRole::gameText; });
    if (!other.empty())
        throw CLI::ValidationError("--output", "\"" + shownText(output) + "\" names " + std::string(other) +
                                                   ", but the text form of a game mesh (.ams) is written");
}

}  // namespace

// The loop runs while start <= size, so the piece after the last comma is read too. Example: "2
// Sided, Textured," gives "2 Sided" (start 0, comma 7) and "Textured" once trimmed (start 8, comma
// 17), then an empty piece at start 18, which is dropped. An all-blank piece is trimmed to nothing
// and dropped as well.
std::vector<std::string> flagNameList(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::string name = list.substr(start, comma - start);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (!name.empty()) names.push_back(std::move(name));
        start = comma + 1;
    }
    return names;
}

// An absent option and an empty value give the same result here; only has tells them apart.
std::string CommandLine::value(std::string_view option) const {
    const auto it = given.find(std::string(option));
    return it == given.end() ? std::string() : it->second;
}

// Examples: "-.5", "5." and "1e+5" pass, while ".", "1e", " 1" and "" fail, because the digits on
// both sides of the point count together and must be at least one. After "&", only H or O (either
// case) start a form, and a digit must follow: "&H1F" passes, "&Hz" and "&X1" fail. "&H" alone
// skips that branch and fails the decimal rules.
bool isNumberText(std::string_view text) {
    auto digits = [&](std::size_t& i, auto isDigit) {
        const std::size_t from = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        return i - from;
    };
    auto decimal = [](char c) { return isAsciiDigit(c); };
    std::size_t i = 0;
    if (text.size() > 2 && text[0] == '&') {
        const char base = asciiLower(text[1]);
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
    if (i < text.size() && asciiLower(text[i]) == 'e') {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits(i, decimal) == 0) return false;
    }
    return i == text.size();
}

std::variant<CommandLine, int> parseCommandLine(const std::vector<std::string>& arguments, const std::string& storeNote,
                                                const std::string& version) {
    CLI::App app{"Converts the game's meshes (.ams text, .wms binary) to and from Wavefront OBJ + MTL and glTF."};
    app.name("quorvex-mesh");
    app.set_version_flag("--version", "quorvex-mesh " + version);
    app.require_subcommand(1);

    CommandLine line;
    // Each subcommand's values, by option name: CLI11 wants a place per
    // option of each subcommand.
    std::map<std::string, std::map<std::string, std::string>> values;
    std::map<std::string, std::map<std::string, bool>> flags;
    std::map<std::string, CLI::App*> apps;
    for (const Subcommand& s : kSubcommands) {
        CLI::App* sub = app.add_subcommand(s.name, s.summary);
        apps[s.name] = sub;
        for (const Option& o : kOptions) {
            if (!takes(o, s.name)) continue;
            std::string help = o.help;
            // 7 is the length of "{store}", the placeholder that storeNote replaces.
            if (const std::size_t at = help.find("{store}"); at != std::string::npos) help.replace(at, 7, storeNote);
            // CLI11 takes one option's names comma-separated, as in "-j,--jobs".
            const std::string names = o.shortName ? std::string(o.shortName) + "," + o.name : std::string(o.name);
            if (o.kind == Kind::flag)
                sub->add_flag(names, flags[s.name][o.name], help);
            else
                sub->add_option(names, values[s.name][o.name], help);
        }
        // Every subcommand binds its FILE arguments to the same line.files; one subcommand is
        // required, so only one fills it.
        sub->add_option("FILE", line.files, s.files)->required();
    }

    // Joining comes before refuseFlagValues, which relies on each valued option being in its
    // "--name=value" form.
    std::vector<std::string> args = joinOptionValues(arguments);
    try {
        refuseFlagValues(args);
        std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
        app.parse(args);
        for (const Subcommand& s : kSubcommands) {
            CLI::App* sub = apps[s.name];
            if (!sub->parsed()) continue;
            line.subcommand = s.name;
            for (const Option& o : kOptions) {
                // line.has skips a name already read from an earlier row.
                if (!takes(o, s.name) || sub->count(o.name) == 0 || line.has(o.name)) continue;
                // A flag is stored as empty text, which checkKind lets through.
                std::string value = o.kind == Kind::flag ? std::string() : values[s.name][o.name];
                checkKind(o, value);
                line.given[o.name] = value;
            }
        }
        // These commands use --output as the one file written, so it can serve only a single
        // input.
        const bool oneOutput =
            line.subcommand == "from-obj" || line.subcommand == "from-gltf" || line.subcommand == "edit";
        if (oneOutput && line.has("--output") && line.files.size() > 1)
            throw CLI::ValidationError("--output", "takes one FILE only");
        if (line.has("--output")) checkOutputForm(line.value("--output"));
        // --flags sets the whole flag word, so setting or clearing single flags next to it is
        // refused.
        if (line.has("--flags") && (line.has("--set") || line.has("--clear")))
            throw CLI::ValidationError("--flags", "cannot go with --set or --clear");
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, the version or the error and returns CLI11's code; 0 (help,
        // version) is kept, and any other code becomes 2, the usage-error status.
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    return line;
}

}  // namespace qmc::cli
