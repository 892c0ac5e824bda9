/*
 * Splits the wide command line into arguments and finds the first one that the ANSI code page
 * would alter. first_inexact_argument() passes the process's command line to split_command_line(),
 * which reads the program name by its own rule and the rest by the backslash and quote rules, then
 * tests each argument with converts_exactly(). The position it returns is the number that
 * inexact_argument_message() puts in its text.
 */
#include "system/command_line.h"

#include <windows.h>

namespace {

bool is_blank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The program name: no escapes, quotes only delimit.
std::size_t split_program_name(const std::wstring& line, std::wstring& name) {
    std::size_t at = 0;
    bool quoted = false;
    // A blank inside quotes belongs to the name: "C:\a b\x" y gives C:\a b\x and stops at the
    // blank before y.
    for (; at < line.size() && (quoted || !is_blank(line[at])); ++at) {
        if (line[at] == L'"') {
            quoted = !quoted;
        } else {
            name += line[at];
        }
    }
    return at;
}

// True when the text converts to the ANSI code page character for
// character, with no look-alike and no default character.
bool converts_exactly(const std::wstring& text) {
    // WideCharToMultiByte fails on a length of 0, which would make an empty argument count as
    // inexact.
    if (text.empty()) {
        return true;
    }
    const int length = static_cast<int>(text.size());
    if (GetACP() == CP_UTF8) {
        // Takes neither flag nor default-character report; only a lone
        // surrogate fails.
        return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0,
                                   nullptr, nullptr) != 0;
    }
    BOOL used_default = FALSE;
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0,
                               nullptr, &used_default) != 0 &&
           !used_default;
}

}  // namespace

std::vector<std::wstring> split_command_line(const std::wstring& line) {
    // Entry 0 is there even for an empty line, so real arguments start at 1.
    std::vector<std::wstring> arguments(1);
    std::size_t at = split_program_name(line, arguments[0]);
    for (;;) {
        while (at < line.size() && is_blank(line[at])) {
            ++at;
        }
        // Tested after the blanks are skipped, so trailing blanks add no empty argument, while a
        // bare "" still adds one.
        if (at == line.size()) {
            return arguments;
        }
        std::wstring argument;
        bool quoted = false;
        while (at < line.size() && (quoted || !is_blank(line[at]))) {
            std::size_t backslashes = 0;
            while (at < line.size() && line[at] == L'\\') {
                ++backslashes;
                ++at;
            }
            if (at < line.size() && line[at] == L'"') {
                // Three backslashes and a quote give 3 / 2 = 1 backslash, and the odd one makes
                // the quote literal.
                argument.append(backslashes / 2, L'\\');
                if (backslashes % 2 == 1) {
                    argument += L'"';
                } else if (quoted && at + 1 < line.size() && line[at + 1] == L'"') {
                    argument += L'"';
                    // Skips the first quote of the pair, the shared step below the second; quoted
                    // stays true.
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                argument.append(backslashes, L'\\');
                // Checked again because the backslashes may have run up to the end or to a blank
                // that ends the argument.
                if (at < line.size() && (quoted || !is_blank(line[at]))) {
                    argument += line[at++];
                }
            }
        }
        arguments.push_back(argument);
    }
}

int first_inexact_argument() {
    const std::vector<std::wstring> arguments = split_command_line(GetCommandLineW());
    for (std::size_t position = 1; position < arguments.size(); ++position) {
        if (!converts_exactly(arguments[position])) {
            return static_cast<int>(position);
        }
    }
    return 0;
}

std::string inexact_argument_message(int position) {
    return "argument " + std::to_string(position) + " has characters outside the ANSI code page";
}
