// Hashes one file as the verifier window's worker does (CalcFileDigests with
// the window's read size), so that bench/window.sh can time it beside vornsum
// on the same cached file:
//   vorn_windowhash [--chunk BYTES] ALGORITHM FILE
// prints the upper-case digest. BYTES defaults to the window's read size.
#include "HashCatalog.h"
#include "HashJob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    std::int32_t chunkSize = DefaultReadSize;
    int arg = 1;
    if (argc == 5 && std::strcmp(argv[1], "--chunk") == 0) {
        chunkSize = std::atoi(argv[2]);
        arg = 3;
    }
    const THashAlgorithm* algorithm = arg + 2 == argc ? FindHashAlgorithm(argv[arg]) : nullptr;
    if (algorithm == nullptr) {
        std::fprintf(stderr, "usage: vorn_windowhash [--chunk BYTES] ALGORITHM FILE\n");
        return 2;
    }
    try {
        std::puts(
            CalcFileDigests({algorithm->Class}, argv[arg + 1], nullptr, chunkSize).front().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
