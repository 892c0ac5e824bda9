// Prints how this process's ANSI code page decodes every one- and two-byte
// text, with the same strict conversion call the tool makes, so that the
// expected-output model decodes vendor text exactly as the platform does.
//
// Output, one line each:
//   lead XX            XX is a lead byte of a double-byte character (the
//                      line after it is XX alone, then XX with each trail byte)
//   XX[YY] UUUU...     the text decodes to these UTF-16 units (hex, 4 digits each)
//   XX[YY] -           the text is rejected
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void print_decoding(const std::string& text) {
    for (const unsigned char byte : text) {
        std::printf("%02X", byte);
    }
    const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(units > 0 ? units : 1);
    if (units == 0 ||
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.c_str(), -1, wide.data(), units) == 0) {
        std::printf(" -\n");
        return;
    }
    std::printf(" ");
    for (int i = 0; i + 1 < units; ++i) {
        std::printf("%04X", static_cast<unsigned>(wide[i]));
    }
    std::printf("\n");
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    std::printf("code_page %u\n", GetACP());
    for (int lead = 1; lead < 256; ++lead) {
        const char first = static_cast<char>(lead);
        if (!IsDBCSLeadByte(static_cast<BYTE>(lead))) {
            print_decoding(std::string(1, first));
            continue;
        }
        std::printf("lead %02X\n", lead);
        print_decoding(std::string(1, first));
        for (int trail = 1; trail < 256; ++trail) {
            print_decoding(std::string{first, static_cast<char>(trail)});
        }
    }
    return 0;
}
