// Feeds any bytes to the PE reader. Beyond the sanitizers' checks, the answer
// must hang together: a reason exactly when the file is refused, nothing
// found in a refused file, and a name found only where the file holds it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pe/pe_image.h"

namespace {

// Names the seeds export and names they do not.
const std::vector<std::string> wanted = {
    "GetCellDBPtr", "?Release@CellDB@@UAGKXZ", "GetPartsDBPtr", "?Loader@PartsDB@@UAGJPBDH@Z",
    "MZ",           "GetCellDBPtr",            "",              "NotExportedByAnyone",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PeImage image;
    std::string problem;
    const bool ok = read_pe_image(data, size, wanted, image, problem);
    if (ok != problem.empty() || problem.find('\n') != std::string::npos ||
        image.exported.size() != wanted.size()) {
        std::abort();
    }
    const bool found_any = std::find(image.exported.begin(), image.exported.end(), true) !=
                           image.exported.end();
    if (!ok && (image.is_pe32_i386_dll || found_any)) {
        std::abort();
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const std::string& name = wanted[i];
        const auto terminated = reinterpret_cast<const std::uint8_t*>(name.c_str());
        if (image.exported[i] &&
            std::search(data, data + size, terminated, terminated + name.size() + 1) == data + size) {
            std::abort();
        }
    }
    return 0;
}
