// Hashes one file with BLAKE3 as b3sum does, so that bench/blake3.sh can time
// the two side by side on the same cached file:
//   vorn_b3sum [--num-threads N] FILE
// prints the digest in lower case and the file name. N defaults to the
// number of cores; 1 is the one-core case.
#include "Blake3Parallel.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    unsigned threads = std::thread::hardware_concurrency();
    int arg = 1;
    if (argc == 4 && std::strcmp(argv[1], "--num-threads") == 0) {
        threads = static_cast<unsigned>(std::atoi(argv[2]));
        arg = 3;
    }
    if (arg + 1 != argc) {
        std::fprintf(stderr, "usage: vorn_b3sum [--num-threads N] FILE\n");
        return 2;
    }
    const char* fileName = argv[arg];
    const int handle = ::open(fileName, O_RDONLY);
    struct stat status {};
    if (handle < 0 || ::fstat(handle, &status) != 0) {
        std::perror(fileName);
        return 1;
    }
    try {
        std::string digest = Blake3HashFileParallel(
            handle, static_cast<std::uint64_t>(status.st_size), threads, &TFormat_HEX::ClassRef);
        for (char& c : digest)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::printf("%s  %s\n", digest.c_str(), fileName);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", fileName, error.what());
        return 1;
    }
    ::close(handle);
    return 0;
}
