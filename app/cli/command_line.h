// The command line as one table: every subcommand, and every option with
// the subcommands that take it, what kind of value it takes and its help.
// A new option is one row of kOptions (command_line.cpp) and the line that
// reads it where its command runs; parsing, the empty-value rule, the check
// of its kind and --help all follow from the row.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qmc::cli {

struct CommandLine {
    std::string subcommand;  // "to-obj", "info", ...
    std::vector<std::string> files;
    std::map<std::string, std::string> given;  // option name -> value ("" for a flag)

    bool has(std::string_view option) const { return given.count(std::string(option)) > 0; }
    // The value given, or empty text.
    std::string value(std::string_view option) const;
};

// Parses the arguments after the program's name. storeNote says where a
// percentage comes from without --scale. Returns the command line, or the
// exit status when there is nothing to run (--help, --version: 0; a usage
// error, reported on stderr: 2).
std::variant<CommandLine, int> parseCommandLine(const std::vector<std::string>& args, const std::string& storeNote,
                                                const std::string& version);

// A number as a person types one: sign, digits with at most one ".", an
// exponent; or &H / &O digits. The number rule elsewhere reads "abc" as 0,
// which for an option the user typed is a mistake to point out.
bool isNumberText(std::string_view text);

// The captions in a comma-separated list ("2 Sided, Textured"), blanks
// around each removed, empty ones left out.
std::vector<std::string> flagNameList(const std::string& list);

}  // namespace qmc::cli
