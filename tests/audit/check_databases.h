// The stand-in databases of the check's tests, written in code, and the
// check run in the test's folder.
#pragma once

#include <string>
#include <vector>

#include "audit_test.h"

struct PinSpec {
    const char* name;  // as the stand-in database writes a text
    int x;
    int y;
};

// Cell `id` named `name`, with pins id*100+1, id*100+2, ...
inline std::string cell(int id, const std::string& name, const std::vector<PinSpec>& pins) {
    const std::string n = std::to_string(id);
    std::string lines = "records " + n + "\nGetName " + n + " 0 \"" + name + "\"\nGetDescription " + n +
                        " 0 \"\"\nGetPins " + n + " 0 [";
    std::string pin_lines;
    for (std::size_t at = 0; at < pins.size(); ++at) {
        const std::string p = std::to_string(id * 100 + static_cast<int>(at) + 1);
        lines += " " + p;
        pin_lines += "GetPinName " + p + " 0 \"" + pins[at].name + "\"\nGetPinPadstackName " + p +
                     " 0 \"PAD\"\nGetPinLocation " + p + " 0 " + std::to_string(pins[at].x) + " " +
                     std::to_string(pins[at].y) + "\nGetPinRotation " + p + " 0 0\n";
    }
    return lines + " ]\n" + pin_lines;
}

struct SymbolPinSpec {
    const char* name;
    int ordinal;
};

// Part `id` with properties id*100+k and symbols id*100+s, whose pins are s*100+k.
inline std::string part(int id, const std::string& name, const std::string& top, const std::string& bottom,
                 const std::vector<std::string>& properties, const std::vector<std::vector<SymbolPinSpec>>& symbols) {
    const std::string n = std::to_string(id);
    std::string lines = "records " + n + "\nGetPartNumber " + n + " 0 \"" + name + "\"\nGetPartName " + n +
                        " 0 \"\"\nGetPartLabel " + n + " 0 \"U\"\nGetTopCellName " + n + " 0 \"" + top +
                        "\"\nGetBottomCellName " + n + " 0 \"" + bottom + "\"\nGetPartProperties " + n + " 0 [";
    std::string more;
    for (std::size_t at = 0; at < properties.size(); ++at) {
        const std::string q = std::to_string(id * 100 + static_cast<int>(at) + 1);
        lines += " " + q;
        more += "GetProperty " + q + " 0 " + q + " " + q + "\nGetPrpName " + q + " 0 \"" + properties[at] +
                "\"\nGetValueText " + q + " 0 \"v\"\n";
    }
    lines += " ]\nGetSymDfnList " + n + " 0 [";
    for (std::size_t s = 0; s < symbols.size(); ++s) {
        const int symbol = id * 100 + static_cast<int>(s) + 1;
        lines += " " + std::to_string(symbol);
        more += "GetSymDfnName " + std::to_string(symbol) + " 0 \"SYM\"\nGetSymPinList " + std::to_string(symbol) +
                " 0 [";
        std::string pin_lines;
        for (std::size_t k = 0; k < symbols[s].size(); ++k) {
            const std::string t = std::to_string(symbol * 100 + static_cast<int>(k) + 1);
            more += " " + t;
            pin_lines += "GetSymPinName " + t + " 0 \"" + symbols[s][k].name + "\"\nGetSymPinOrdinal " + t + " 0 " +
                         std::to_string(symbols[s][k].ordinal) + "\n";
        }
        more += " ]\n" + pin_lines;
    }
    return lines + " ]\n" + more;
}

class CheckTest : public AuditTest {
protected:
    // Runs the check in the test's folder, where document() saves the documents.
    ToolRun check(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "check");
        return run_program(audit_path(), arguments, folder_);
    }
};

// The text with each LF made CR LF.
inline std::string with_crlf(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        out += *c == '\n' ? std::string(crlf) : std::string(1, *c);
    }
    return out;
}
