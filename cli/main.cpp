// vornsum: the verifier's hash engine on the command line.
#include "HashCatalog.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

void PrintUsage(std::ostream& out) {
    out << "Usage: vornsum -a NAME FILE...\n"
           "Print the checksum of each FILE as 'HEX  FILE', HEX in upper case.\n"
           "\n"
           "  -a, --algorithm NAME  the algorithm, one of (any letter case):\n"
           "                        ";
    for (std::size_t i = 0; i < HashAlgorithms.size(); ++i)
        out << HashAlgorithms[i].Name << (i + 1 < HashAlgorithms.size() ? ", " : "\n");
    out << "  -h, --help            show this help and exit\n"
           "\n"
           "Exit status: 0 when every file was hashed, 1 when one could not be, 2 on a usage error.\n";
}

int UsageError(const std::string& message) {
    std::cerr << "vornsum: " << message << "\nTry 'vornsum --help' for more information.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string algorithmName;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            PrintUsage(std::cout);
            return 0;
        }
        if (arg == "-a" || arg == "--algorithm") {
            if (++i == argc) return UsageError("option '" + arg + "' requires an argument");
            algorithmName = argv[i];
        } else if (arg.rfind("--algorithm=", 0) == 0) {
            algorithmName = arg.substr(std::strlen("--algorithm="));
        } else {
            files.push_back(arg);
        }
    }
    if (algorithmName.empty()) return UsageError("no algorithm given (-a NAME)");
    const THashAlgorithm* algorithm = FindHashAlgorithm(algorithmName);
    if (algorithm == nullptr || algorithm->Class == nullptr) {
        std::string names;
        for (const THashAlgorithm& row : HashAlgorithms)
            if (row.Class != nullptr) names += std::string(names.empty() ? "" : ", ") + row.Name;
        return UsageError("unknown algorithm '" + algorithmName + "'; choose one of: " + names);
    }
    if (files.empty()) return UsageError("no file given");

    int status = 0;
    for (const std::string& file : files) {
        try {
            const std::string hex = algorithm->Class->CalcFile(file, &TFormat_HEX::ClassRef);
            std::cout << hex << "  " << file << '\n';
        } catch (const std::exception& error) {
            std::cout.flush();
            std::cerr << "vornsum: " << file << ": " << error.what() << '\n';
            status = 1;
        }
    }
    return status;
}
