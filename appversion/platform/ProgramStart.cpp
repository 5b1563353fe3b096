#include "ProgramStart.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

void StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return;
    // Everything the children need is prepared here: between fork and exec a
    // multi-threaded process may only make async-signal-safe calls.
    std::vector<std::string> strings = {program};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // The intermediate child exits at once, so the program is adopted by init
    // (or the session's subreaper) and never becomes our zombie.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() == 0) {
            ::close_range(3, ~0U, 0); // hand on no descriptor of ours beyond the standard three
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(0);
    }
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}
