// The commands of complib-audit and their options, a row each; the one
// parser of a command's arguments, and the usage line and the help made
// from the rows. A command or an option is added as a row.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class AuditCommand : unsigned char { diff, check };

enum class Option : unsigned char { format, output, parts, artifact, baseline, approvals, ignore, fail_on, pictures, cells };

// How often an option may be given. A report starts at each --format after
// the first; an --output before any --format is the first report's.
enum class Repeat : unsigned char {
    once,
    many,            // shown "..." in the usage line
    starts_report,
    once_a_report,
};

using Choices = std::vector<std::string_view>;

struct OptionRow {
    Option option;
    AuditCommand command;
    std::string_view name;    // "--format"
    std::string_view value;   // its placeholder in the help
    std::string_view syntax;  // its value in the usage line, when not `value` or the choices
    std::string_view help;    // "{choices}" stands for the choices listed
    Repeat repeat;
    std::string_view format;  // the one format it is for; empty: for every format
    Choices (*choices)();     // the values it takes, when they are names; null: any
};

// An option met on the command line; `choice` is the index of the value
// among the row's choices.
struct GivenOption {
    const OptionRow& row;
    const std::string& value;
    std::size_t choice;
};

// What the parser leaves to the command: the operands in their order,
// which options were given, and whether --help was.
struct CommandLine {
    std::vector<std::string> operands;
    std::vector<Option> given;
    bool help = false;
};

// Parses the arguments after the command's name, handing each option to
// `take` as it is met (which returns the problem with its value, or empty).
// The problem of the first argument that is wrong, or empty: an unknown
// option, one without its value, a value not among its choices, one given
// more often than its row allows. "-" is an operand, standard input.
std::string parse_command_line(AuditCommand command, const std::vector<std::string>& arguments,
                               const std::function<std::string(const GivenOption&)>& take, CommandLine& line);

// "--pictures is for --format html" for the first option given that is for
// a format the run does not write; empty when there is none.
std::string misplaced_option(AuditCommand command, const CommandLine& line,
                             const std::function<bool(std::string_view format)>& written);

// The refusal of standard input named by more than one of `inputs`; empty
// when it is named once at most.
std::string standard_input_refusal(const std::vector<std::string>& inputs);

// The command by its name on the command line.
const AuditCommand* command_by_name(const std::string& name);

// "usage: complib-audit diff [...] OLD.json NEW.json", of one command or,
// without one, of them all.
std::string command_usage(AuditCommand command);
std::string every_command_usage();

// The command's help up to its own part: its usage, what it does and a line
// for each option, each line ended by "\n".
std::string command_help(AuditCommand command);

// How many records a page pictures unless --pictures says, and the most it
// may be asked for.
inline constexpr std::size_t default_pictures = 300;
inline constexpr std::size_t most_pictures = 100000;

// The value of --pictures: a decimal count up to most_pictures; false, with
// the line that says why, for anything else.
inline bool picture_count(const std::string& value, std::size_t& count, std::string& problem) {
    std::size_t parsed = 0;
    bool good = !value.empty() && value.size() <= 6;
    for (const char c : value) {
        good = good && c >= '0' && c <= '9';
        parsed = parsed * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!good || parsed > most_pictures) {
        problem = "--pictures takes a number from 0 to " + std::to_string(most_pictures) + ", not " + value;
        return false;
    }
    count = parsed;
    return true;
}
