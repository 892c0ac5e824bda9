// Writes the image of many_names_image.h with NAME_COUNT names, as a seed.
//
//   write_many_names_image NAME_COUNT FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "many_names_image.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_many_names_image NAME_COUNT FILE\n");
        return 64;
    }
    const ManyNamesImage image = many_names_image(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    std::string bytes = image.head;
    // The image's head gives only the leading bytes; the rest of the file, up to the image's size,
    // is zeros.
    bytes.resize(static_cast<std::size_t>(image.size), '\0');
    std::FILE* file = std::fopen(argv[2], "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close is tested before the write's result, so an opened file is closed even after a
    // short write.
    return file != nullptr && std::fclose(file) == 0 && written ? 0 : 1;
}
