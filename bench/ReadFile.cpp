// Reads one file, so that bench/reading.sh can time reading apart from hashing:
//   vorn_readfile loop CHUNK OFFSET FILE
//       a plain read loop into a buffer OFFSET bytes past a page boundary;
//   vorn_readfile inline|ahead|pays CHUNK FILE [ALGORITHM]
//       the engine's reading (CalcStreamDigests) on the calling thread, on a
//       thread of its own ahead of the hashing, or ahead where it pays (as
//       vornsum and the window read), through chunks of CHUNK bytes; with
//       ALGORITHM (a vornsum name) the chunks are hashed too, and the digest
//       is printed;
//   vorn_readfile map FILE
//       the file mapped (MAP_POPULATE) and a byte of every page read, as a
//       reader that hashed the map would touch it.
#include "HashCatalog.h"
#include "StreamDigests.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vorn_readfile loop CHUNK OFFSET FILE\n"
                         "       vorn_readfile inline|ahead|pays CHUNK FILE [ALGORITHM]\n"
                         "       vorn_readfile map FILE\n");
    return 2;
}

// The bytes of the file, read as the smallest C program would.
long long ReadLoop(const char* fileName, std::size_t chunk, std::size_t offset) {
    const int handle = ::open(fileName, O_RDONLY);
    if (handle < 0) throw std::runtime_error(std::strerror(errno));
    TChunkBuffer buffer;
    buffer.Allocate(chunk + offset);
    long long total = 0;
    for (;;) {
        const TReadResult read = ReadHandle(handle, buffer.Data() + offset,
                                            static_cast<std::int64_t>(chunk), TReadUntil::Any);
        if (read.Error != 0) throw std::runtime_error(std::strerror(read.Error));
        if (read.Bytes == 0) break;
        total += read.Bytes;
    }
    ::close(handle);
    return total;
}

// The bytes of the file's pages, mapped and touched once each.
long long ReadMapped(const char* fileName) {
    const int handle = ::open(fileName, O_RDONLY);
    if (handle < 0) throw std::runtime_error(std::strerror(errno));
    struct stat status {};
    if (::fstat(handle, &status) != 0) throw std::runtime_error(std::strerror(errno));
    const auto size = static_cast<std::size_t>(status.st_size);
    void* map = size == 0 ? nullptr
                          : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, handle, 0);
    ::close(handle);
    if (map == MAP_FAILED) throw std::runtime_error(std::strerror(errno));
    const volatile char* bytes = static_cast<const char*>(map);
    long long sum = 0;
    for (std::size_t at = 0; at < size; at += PageSize())
        sum += bytes[at];
    if (map != nullptr) ::munmap(map, size);
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "map") == 0) {
        try {
            std::printf("page sum %lld\n", ReadMapped(argv[2]));
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    if (argc < 4) return Usage();
    const std::string mode = argv[1];
    const auto chunk = static_cast<std::size_t>(std::atoll(argv[2]));
    try {
        if (mode == "loop" && argc == 5) {
            std::printf("%lld bytes\n",
                        ReadLoop(argv[4], chunk, static_cast<std::size_t>(std::atoll(argv[3]))));
            return 0;
        }
        const std::map<std::string, TStreamReading> readings = {
            {"inline", TStreamReading::Inline},
            {"ahead", TStreamReading::AheadOnThread},
            {"pays", TStreamReading::AheadWherePays}};
        if (!readings.contains(mode) || argc > 5) return Usage();
        std::vector<const THashClass*> classes;
        if (argc == 5) {
            const THashAlgorithm* algorithm = FindHashAlgorithm(argv[4]);
            if (algorithm == nullptr) return Usage();
            classes.push_back(algorithm->Class);
        }
        TFileStream stream(argv[3]);
        const std::vector<std::string> digests = CalcStreamDigests(
            classes, stream, TStreamReadMode::ExactSize, static_cast<std::int32_t>(chunk),
            &TFormat_HEX::ClassRef, nullptr, readings.at(mode));
        std::printf("%s\n", digests.empty() ? "read" : digests.front().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
