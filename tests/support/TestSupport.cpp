#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

TempFile::TempFile(const std::string& contents, const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
    FFolder = ::mkdtemp(pattern.data());
    FPath = (FFolder / name).string();
    std::ofstream(FPath, std::ios::binary) << contents;
}

TempFile::~TempFile() {
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
}

bool LimitAddressSpace(std::size_t room) {
    // Blocks of a mebibyte and more are mapped afresh then, so that the limit
    // counts them; the free heap memory held since earlier tests goes back.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    ::malloc_trim(0);
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const auto bytes = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE)) + room;
    const rlimit limit{bytes, bytes};
    return pages > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}
