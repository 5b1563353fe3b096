// vornsum through the built binary.
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

struct TRun {
    std::string Output; // standard output and standard error, in order
    int Status;
};

TRun RunVornsum(const std::string& arguments) {
    const std::string command = std::string(VORNSUM_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> chunk;
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(VornsumTest, HashesEachFileAndReportsTheOnesItCannot) {
    const std::string data = TEST_DATA_DIR "/vectors.tsv";
    const TRun run = RunVornsum("-a md5 /nonexistent/file " + data);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Output.find("vornsum: /nonexistent/file: Datei /nonexistent/file kann nicht "
                              "geöffnet werden. No such file or directory\n"),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("  " + data + "\n"), std::string::npos) << run.Output;
}

TEST(VornsumTest, UnknownAlgorithmIsAUsageError) {
    const TRun run = RunVornsum("-a NoSuchHash /dev/null");
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Output.find("MD5"), std::string::npos) << run.Output;
}

} // namespace
