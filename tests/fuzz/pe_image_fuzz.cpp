// Feeds any bytes to the PE reader. Beyond the sanitizers' checks, the answer
// must hang together: a reason exactly when the file is refused, nothing
// read from a refused file, and no more name bytes than the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pe/pe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PeImage image;
    std::string problem;
    const bool ok = read_pe_image(data, size, image, problem);
    if (ok != problem.empty() || problem.find('\n') != std::string::npos) {
        std::abort();
    }
    if (!ok && (image.is_pe32_i386_dll || !image.export_names.empty())) {
        std::abort();
    }
    std::size_t name_bytes = 0;
    for (const std::string& name : image.export_names) {
        if (name.find('\0') != std::string::npos) {
            std::abort();
        }
        name_bytes += name.size() + 1;
    }
    if (name_bytes > size) {
        std::abort();
    }
    return 0;
}
