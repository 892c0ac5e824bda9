// Feeds any bytes to the baseline reader as a file. Beyond the sanitizers'
// checks: a refusal is one line naming the file and an offset within it, and
// a baseline read is never more fingerprints than its findings could hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audit/check/baseline.h"
#include "document/document.h"

namespace {

const char name[] = "baseline.json";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::tmpfile();
    if (!file || std::fwrite(data, 1, size, file) != size || std::fseek(file, 0, SEEK_SET) != 0) {
        std::abort();
    }
    try {
        const Fingerprints fingerprints = read_baseline(file, name);
        // Each fingerprint takes at least its 16 digits in the file.
        if (fingerprints.size() * fingerprint_digits > size) {
            std::abort();
        }
    } catch (const DocumentError& error) {
        const std::string line = error.what();
        if (line.find('\n') != std::string::npos || line.rfind(std::string(name) + ": ", 0) != 0 ||
            line.find(" at byte " + std::to_string(error.offset())) == std::string::npos || error.offset() > size) {
            std::abort();
        }
    }
    std::fclose(file);
    return 0;
}
