/*
 * Creates a uniquely named temporary folder holding one file with the given bytes, and deletes the
 * folder with everything in it on destruction.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <fstream>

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
