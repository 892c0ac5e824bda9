/*
 * Turns two constant tables, one of commands and one of their options, into a parser, usage lines
 * and help texts that draw names and order from the same rows. parse_command_line() walks the
 * arguments once, checks each option against its row and hands the value to the caller's `take`,
 * leaving the operands and the options seen in a CommandLine. misplaced_option() reads that
 * CommandLine afterwards, when the formats to be written are known. Choices are fetched through a
 * function in the row, and the same list serves to check a value and to print the valid ones.
 */
#include "audit/options.h"

#include <algorithm>
#include <iterator>

#include "audit/audit_io.h"
#include "audit/check/formats.h"
#include "audit/diff/diff_command.h"
#include "audit/diff/diff_report.h"

namespace {

struct CommandRow {
    AuditCommand command;
    std::string_view name;
    std::string_view operands;     // after the options in the usage line
    std::string_view description;  // the help's line under the usage
};

// The order here is the order of the commands in every_command_usage().
constexpr CommandRow command_rows[] = {
    {AuditCommand::diff, "diff", "OLD.json NEW.json",
     "Tells what changed between two releases of a library, OLD and NEW, documents of one mode."},
    {AuditCommand::check, "check", "CELLS.json [PARTS.json]",
     "Checks a cell document, a parts document or both (the cell document first)."},
};

// Taking the array by reference lets its length be deduced, so a name added to the array needs no
// change here.
template <std::size_t count>
Choices listed(const std::string_view (&names)[count]) {
    return Choices(std::begin(names), std::end(names));
}

Choices diff_formats() {
    return diff_format_choices();
}
Choices diff_fail_on() {
    return listed(diff_fail_on_names);
}
Choices check_fail_on() {
    return listed(fail_on_names);
}

constexpr AuditCommand diff = AuditCommand::diff;
constexpr AuditCommand check = AuditCommand::check;

// Each command's options in the order of its usage line and its help.
const OptionRow option_rows[] = {
    {Option::format, diff, "--format", "F", "", "the report: text (the default), json or html", Repeat::once, "",
     diff_formats},
    {Option::output, diff, "--output", "FILE", "", "writes the report into FILE, all or nothing", Repeat::once, "",
     nullptr},
    {Option::parts, diff, "--parts", "FILE", "PARTS.json",
     "a parts document: the parts each changed cell reaches (cell documents)", Repeat::once, "", nullptr},
    {Option::fail_on, diff, "--fail-on", "WHAT", "", "which changes fail the run: any (the default), breaking or never",
     Repeat::once, "", diff_fail_on},
    {Option::pictures, diff, "--pictures", "N", "", "the most records the html page draws", Repeat::once, "html",
     nullptr},
    {Option::cells, diff, "--cells", "FILE", "CELLS.json",
     "the cell document, to draw a changed part against its top cell (html)", Repeat::once, "html", nullptr},

    {Option::format, check, "--format", "F", "", "the report: {choices}; text by default", Repeat::starts_report, "",
     format_choices},
    {Option::output, check, "--output", "FILE", "",
     "writes the report of the --format before it into FILE, all or nothing", Repeat::once_a_report, "", nullptr},
    {Option::artifact, check, "--artifact", "PATH", "",
     "the file a document's findings lie in, for sarif and codequality; once a document", Repeat::many, "", nullptr},
    {Option::baseline, check, "--baseline", "FILE", "", "an earlier JSON report: its findings are old debt, counted apart",
     Repeat::once, "", nullptr},
    {Option::approvals, check, "--approvals", "FILE", "", "intended exceptions, each with its reason: counted apart",
     Repeat::once, "", nullptr},
    {Option::ignore, check, "--ignore", "RULE", "", "turns a rule off; once for each rule", Repeat::many, "", nullptr},
    {Option::fail_on, check, "--fail-on", "LEVEL", "",
     "which new findings fail the run: error (the default), warning or never", Repeat::once, "", check_fail_on},
    {Option::pictures, check, "--pictures", "N", "", "the most cells the html page draws", Repeat::once, "html",
     nullptr},
};

// The search result is dereferenced as it is, so each AuditCommand needs a row in command_rows.
const CommandRow& command_row(AuditCommand command) {
    return *std::find_if(std::begin(command_rows), std::end(command_rows),
                         [command](const CommandRow& row) { return row.command == command; });
}

// The rows of one command, in their order.
std::vector<const OptionRow*> rows_of(AuditCommand command) {
    std::vector<const OptionRow*> rows;
    for (const OptionRow& row : option_rows) {
        if (row.command == command) {
            // The pointers stay valid after the return, since option_rows lives as long as the
            // program.
            rows.push_back(&row);
        }
    }
    return rows;
}

// The last separator goes only before the last of several names: text, json and html with ", " and
// " or " give "text, json or html", two names give "a or b", and a single name stands alone.
std::string joined(const Choices& names, std::string_view separator, std::string_view last_separator) {
    std::string text;
    for (std::size_t at = 0; at < names.size(); ++at) {
        text += at == 0 ? "" : at + 1 == names.size() ? last_separator : separator;
        text += names[at];
    }
    return text;
}

// "a, b or c".
std::string listed_choices(const OptionRow& row) {
    return joined(row.choices(), ", ", " or ");
}

// The option's value in the usage line.
std::string usage_value(const OptionRow& row) {
    // Choices win over `syntax`, and `syntax` over the placeholder: a format reads
    // "text|json|html", while the diff's --parts reads "PARTS.json" here and "FILE" in the help.
    if (row.choices) {
        return joined(row.choices(), "|", "|");
    }
    return std::string(row.syntax.empty() ? row.value : row.syntax);
}

std::string command_syntax(AuditCommand command) {
    const CommandRow& named = command_row(command);
    std::string syntax(named.name);
    for (const OptionRow* row : rows_of(command)) {
        syntax += " [" + std::string(row->name) + " " + usage_value(*row) + "]";
        syntax += row->repeat == Repeat::many ? "..." : "";
    }
    return syntax + " " + std::string(named.operands);
}

// "unknown format xml (text, json or html)": the options that take a format
// name it so.
std::string unknown_choice(const OptionRow& row, const std::string& value) {
    // Any other option keeps its full name, as in "unknown --fail-on ...".
    const std::string subject = row.option == Option::format ? std::string("format") : std::string(row.name);
    return "unknown " + subject + " " + value + " (" + listed_choices(row) + ")";
}

std::string given_twice(const OptionRow& row) {
    return std::string(row.name) + " is given twice" + (row.repeat == Repeat::once_a_report ? " for one --format" : "");
}

constexpr std::string_view help_indent = "  ";

// The column the options' help starts at: two past the widest option and
// its value of any command, so that the commands' help line up.
std::size_t help_column() {
    // Measures all rows rather than one command's, and the placeholder `value` rather than the
    // usage line's longer text, because the placeholder is what command_help() prints.
    std::size_t widest = 0;
    for (const OptionRow& row : option_rows) {
        widest = std::max(widest, row.name.size() + 1 + row.value.size());
    }
    return help_indent.size() + widest + 2;
}

std::string help_text(const OptionRow& row) {
    std::string text(row.help);
    const std::string marker = "{choices}";
    const std::size_t at = text.find(marker);
    // The choices are asked for only when the marker is found, so a row whose `choices` is null
    // must not have the marker in its help.
    return at == std::string::npos ? text : text.replace(at, marker.size(), listed_choices(row));
}

}  // namespace

// Stops at the first problem, so `line` may then hold only the arguments before it, and `take` may
// already have been called for earlier options. `line` is added to, not cleared: pass a fresh one.
std::string parse_command_line(AuditCommand command, const std::vector<std::string>& arguments,
                               const std::function<std::string(const GivenOption&)>& take, CommandLine& line) {
    const std::vector<const OptionRow*> rows = rows_of(command);
    // For each row, the report it was last given for, plus one (0: not yet).
    std::vector<std::size_t> given_for(rows.size(), 0);
    // Counts the --format options met so far. It stays 0 for a command whose --format is
    // Repeat::once.
    std::size_t reports = 0;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // An empty argument and a lone "-" are operands too; the size test comes first so that
        // only longer arguments are looked at for a dash.
        if (argument.size() <= 1 || argument[0] != '-') {
            line.operands.push_back(argument);
            continue;
        }
        // Parsing goes on after --help, so a wrong argument behind it is still reported. It has no
        // row, takes no value and may be repeated.
        if (argument == "--help") {
            line.help = true;
            continue;
        }
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&argument](const OptionRow* row) { return row->name == argument; });
        if (found == rows.end()) {
            return "unknown option " + argument;
        }
        const OptionRow& row = **found;
        if (row.repeat == Repeat::starts_report) {
            ++reports;
        }
        // An option allowed once belongs to report 1 wherever it stands. The others belong to the
        // current report, and the max() gives those before any --format to the first. In "--output
        // a --format json --output b" both outputs get report 1 and the second is refused; with a
        // --format before each output they get 1 and 2 and pass.
        const std::size_t report = row.repeat == Repeat::once ? 1 : std::max<std::size_t>(reports, 1);
        std::size_t& last = given_for[static_cast<std::size_t>(found - rows.begin())];
        // A row that starts a report is never refused here, since its count has just gone up past
        // the one stored.
        if (row.repeat != Repeat::many && last == report) {
            return given_twice(row);
        }
        last = report;
        if (at + 1 == arguments.size()) {
            return argument + " needs a value";
        }
        // The next argument is the value whatever it looks like, even with a leading dash; moving
        // `at` keeps the loop from reading it again as an operand or option.
        const std::string& value = arguments[++at];
        // Stays 0 for a row without choices, where it means nothing.
        std::size_t choice = 0;
        if (row.choices) {
            const Choices names = row.choices();
            // The distance to the end equals the size when the value is not found, which the test
            // below relies on.
            choice = static_cast<std::size_t>(std::find(names.begin(), names.end(), value) - names.begin());
            if (choice == names.size()) {
                return unknown_choice(row, value);
            }
        }
        // Called in command-line order, so the caller can tell which --format an --output follows.
        const std::string problem = take(GivenOption{row, value, choice});
        if (!problem.empty()) {
            return problem;
        }
        // Recorded only once the value is accepted; an option given several times is listed as
        // often.
        line.given.push_back(row.option);
    }
    return "";
}

// Looks through the rows in table order, so with several misplaced options the one reported is the
// first in the table, not on the command line. A row with an empty `format` fits every report. For
// example, --pictures passes if `written` is true for "html", even when other formats are written
// too.
std::string misplaced_option(AuditCommand command, const CommandLine& line,
                             const std::function<bool(std::string_view format)>& written) {
    for (const OptionRow* row : rows_of(command)) {
        const bool given = std::count(line.given.begin(), line.given.end(), row->option) > 0;
        if (given && !row->format.empty() && !written(row->format)) {
            return std::string(row->name) + " is for --format " + std::string(row->format);
        }
    }
    return "";
}

std::string standard_input_refusal(const std::vector<std::string>& inputs) {
    // Standard input can be read through just once, so a second input naming it would find nothing
    // left.
    if (std::count(inputs.begin(), inputs.end(), standard_input_argument) > 1) {
        return "standard input can be only one of the inputs";
    }
    return "";
}

const AuditCommand* command_by_name(const std::string& name) {
    for (const CommandRow& row : command_rows) {
        if (row.name == name) {
            // Points into the constant table: the caller does not own it, and it stays valid. A
            // null result means an unknown name, the empty one included.
            return &row.command;
        }
    }
    return nullptr;
}

std::string command_usage(AuditCommand command) {
    return audit_usage_line(command_syntax(command));
}

std::string every_command_usage() {
    std::string syntax;
    for (const CommandRow& row : command_rows) {
        // Joins the commands with " | " under a single usage prefix, which audit_usage_line() is
        // given the whole text for.
        syntax += (syntax.empty() ? "" : " | ") + command_syntax(row.command);
    }
    return audit_usage_line(syntax);
}

std::string command_help(AuditCommand command) {
    std::string help = command_usage(command) + "\n" + std::string(command_row(command).description) + "\n";
    const std::size_t column = help_column();
    for (const OptionRow* row : rows_of(command)) {
        const std::string option = std::string(help_indent) + std::string(row->name) + " " + std::string(row->value);
        // The padding is at least two spaces and its count cannot wrap below zero, because
        // help_column() is two past the widest indent, name and value. If this text gains a part,
        // help_column() must count it too.
        help += option + std::string(column - option.size(), ' ') + help_text(*row) + "\n";
    }
    return help;
}
