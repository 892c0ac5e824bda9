// Prints N names, one a line, whose unseeded 64-bit XXH3 hashes share their
// low BITS bits: the names a document could hold against a name table with a
// hash everybody knows. Built natively by bench/run-hostile:
//   colliding_names N BITS
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: colliding_names N BITS\n");
        return 64;
    }
    const std::size_t wanted = std::strtoul(argv[1], nullptr, 10);
    const std::uint64_t mask = (std::uint64_t{1} << std::strtoul(argv[2], nullptr, 10)) - 1;
    std::vector<std::string> found;
    std::mutex lock;
    const unsigned workers = 4;
    std::vector<std::thread> threads;
    for (unsigned worker = 0; worker < workers; ++worker) {
        threads.emplace_back([&, worker] {
            // "H" and 11 hexadecimal digits of the candidate.
            char name[12];
            name[0] = 'H';
            for (std::uint64_t candidate = worker;; candidate += workers) {
                for (int at = 11, shift = 0; at > 0; --at, shift += 4) {
                    name[at] = "0123456789abcdef"[(candidate >> shift) & 0xf];
                }
                if ((XXH3_64bits(name, sizeof name) & mask) != 0) {
                    continue;
                }
                const std::lock_guard<std::mutex> held(lock);
                if (found.size() == wanted) {
                    return;
                }
                found.emplace_back(name, sizeof name);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::string& name : found) {
        std::printf("%s\n", name.c_str());
    }
    return 0;
}
