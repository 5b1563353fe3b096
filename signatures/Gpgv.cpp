#include "Gpgv.h"

#include "FileBytes.h"
#include "FileStream.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// gpgv's status lines for one signature take a few hundred bytes; its
// messages on standard error are kept only up to a screenful.
constexpr std::size_t MaxStatusBytes = 64 << 10;
constexpr std::size_t MaxMessageBytes = 16 << 10;

// A descriptor closed when it goes.
class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int handle) : FHandle(handle) {}
    ~TDescriptor() { Close(); }
    TDescriptor(TDescriptor&& other) noexcept : FHandle(std::exchange(other.FHandle, -1)) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept {
        Close();
        FHandle = std::exchange(other.FHandle, -1);
        return *this;
    }
    int Get() const { return FHandle; }
    int Release() { return std::exchange(FHandle, -1); }
    void Close() {
        if (FHandle >= 0) ::close(FHandle);
        FHandle = -1;
    }

private:
    int FHandle = -1;
};

// A pipe's two ends, kept above the standard descriptors and the status
// descriptor 3, so that the child's dup2 always moves a descriptor.
struct TChannel {
    TDescriptor Parent, Child;
};

TDescriptor AboveStandard(int handle) {
    const int moved = ::fcntl(handle, F_DUPFD_CLOEXEC, 10);
    ::close(handle);
    if (moved < 0) throw std::runtime_error(std::strerror(errno));
    return TDescriptor(moved);
}

// A channel the child writes to (childWrites) or reads from. Standard input
// is a socket, so a write after gpgv has gone fails with EPIPE instead of
// raising SIGPIPE in the caller's process.
TChannel MakeChannel(bool childWrites) {
    int ends[2];
    if (childWrites) {
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
        return {AboveStandard(ends[0]), AboveStandard(ends[1])};
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error(std::strerror(errno));
    ::shutdown(ends[0], SHUT_RD);
    ::shutdown(ends[1], SHUT_WR);
    return {AboveStandard(ends[0]), AboveStandard(ends[1])};
}

// What the parent reads from one of the child's outputs.
struct TSink {
    TDescriptor* Channel;
    std::string* Text;
    std::size_t Limit;
    bool CapIsFailure; // more than Limit bytes mean no answer; else the rest is dropped
};

void KillGroup(pid_t child) {
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);
}

} // namespace

TPrivateFolder::TPrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/vorn-signature-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("no private temporary folder: ") +
                                 std::strerror(errno));
    FPath = pattern;
}

TPrivateFolder::~TPrivateFolder() {
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
}

std::string TPrivateFolder::WriteFile(std::string_view name, std::string_view bytes) const {
    std::string path = FPath + "/" + std::string(name);
    WriteNewFile(path, bytes);
    return path;
}

TGpgvFeed::TGpgvFeed() {
    TChannel channel = MakeChannel(false);
    FWriteEnd = std::exchange(channel.Parent, TDescriptor()).Release();
    FGpgvEnd = std::exchange(channel.Child, TDescriptor()).Release();
}

TGpgvFeed::~TGpgvFeed() {
    End();
    TDescriptor(FGpgvEnd).Close();
}

bool TGpgvFeed::Write(std::string_view bytes, std::chrono::milliseconds stallLimit) {
    auto lastTaken = std::chrono::steady_clock::now();
    while (!bytes.empty()) {
        if (FWriteEnd < 0 || FWatch.Cancelled) return false;
        const ssize_t sent =
            ::send(FWriteEnd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            lastTaken = std::chrono::steady_clock::now();
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EINTR) return false; // gpgv has gone
        if (std::chrono::steady_clock::now() - lastTaken >= stallLimit) return false;
        // A stop is seen ten times a second.
        pollfd writable{FWriteEnd, POLLOUT, 0};
        ::poll(&writable, 1, 100);
    }
    return true;
}

void TGpgvFeed::End() {
    TDescriptor(std::exchange(FWriteEnd, -1)).Close();
    FEnded = true;
}

std::string FindOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // Only absolute folders: a relative one would find a program in the current folder.
        if (folder.starts_with('/')) {
            const std::string candidate = std::string(folder) + "/" + std::string(name);
            struct stat status {};
            if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) return {};
        folders.remove_prefix(colon + 1);
    }
}

TGpgvRun RunGpgv(const TGpgvRequest& request) {
    TGpgvRun run;
    // Closed on every way out, so that the feed's writer never waits on a gpgv that never ran.
    TDescriptor fedInput(request.Feed != nullptr ? std::exchange(request.Feed->FGpgvEnd, -1) : -1);
    TReadWatch* const watch = request.Feed != nullptr ? &request.Feed->FWatch : request.Watch;
    const std::string program = FindOnPath("gpgv");
    if (program.empty()) {
        run.Failure = GpgvMissing;
        return run;
    }
    TDescriptor inputFile;
    if (!request.InputFile.empty()) {
        const int handle = ::open(request.InputFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0) {
            run.Failure = request.InputFile + ": " + std::strerror(errno);
            return run;
        }
        inputFile = AboveStandard(handle);
        struct stat file {};
        if (::fstat(inputFile.Get(), &file) != 0 || !S_ISREG(file.st_mode)) {
            run.Failure = request.InputFile + " is not a regular file";
            return run;
        }
    }

    std::vector<std::string> arguments{program, "--homedir", request.HomeFolder, "--status-fd",
                                       "3"};
    const bool clearSigned = request.DetachedSignature.empty();
    if (clearSigned) arguments.insert(arguments.end(), {"--output", "-"});
    for (const std::string& keyring : request.Keyrings)
        arguments.insert(arguments.end(), {"--keyring", keyring});
    arguments.push_back("--");
    if (!clearSigned) arguments.push_back(request.DetachedSignature);
    arguments.push_back("-");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // No variable of the caller's reaches gpgv: not GNUPGHOME, not HOME, not LD_PRELOAD.
    std::array<char*, 2> environment{const_cast<char*>("LC_ALL=C"), nullptr};

    TChannel input = fedInput.Get() >= 0 ? TChannel{TDescriptor(), std::move(fedInput)}
                                          : MakeChannel(false);
    TChannel output = MakeChannel(true), messages = MakeChannel(true),
             status = MakeChannel(true);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.Child.Get(), 0);
    posix_spawn_file_actions_adddup2(&actions, output.Child.Get(), 1);
    posix_spawn_file_actions_adddup2(&actions, messages.Child.Get(), 2);
    posix_spawn_file_actions_adddup2(&actions, status.Child.Get(), 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETPGROUP);
    pid_t child = -1;
    const int spawnError = ::posix_spawn(&child, program.c_str(), &actions, &attributes,
                                         argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0) {
        run.Failure = "gpgv could not be started: " + std::string(std::strerror(spawnError));
        return run;
    }
    input.Child.Close();
    output.Child.Close();
    messages.Child.Close();
    status.Child.Close();

    // The clear-signed text gpgv writes is never longer than the input it came from.
    std::string ignoredMessages;
    std::array<TSink, 3> sinks{TSink{&status.Parent, &run.Status, MaxStatusBytes, true},
                               TSink{&output.Parent, &run.SignedText, request.Input.size(), true},
                               TSink{&messages.Parent, &ignoredMessages, MaxMessageBytes, false}};
    std::string_view unsent = request.Input;
    TChunkBuffer piece; // of the input file
    if (inputFile.Get() >= 0) piece.Allocate(256 << 10);
    if (unsent.empty() && inputFile.Get() < 0) input.Parent.Close();
    auto deadline = std::chrono::steady_clock::now() + request.TimeLimit;
    bool killed = false;
    while (!killed) {
        std::vector<pollfd> polled;
        if (input.Parent.Get() >= 0) polled.push_back({input.Parent.Get(), POLLOUT, 0});
        for (const TSink& sink : sinks)
            if (sink.Channel->Get() >= 0) polled.push_back({sink.Channel->Get(), POLLIN, 0});
        if (polled.empty()) break;
        // Fed data may take as long as its read: the time limit runs from its end.
        if (request.Feed != nullptr && !request.Feed->Ended())
            deadline = std::chrono::steady_clock::now() + request.TimeLimit;
        if (watch != nullptr && watch->Cancelled) {
            run.Failure = GpgvCancelled;
            killed = true;
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.Failure = "gpgv did not answer within " +
                          std::to_string((request.TimeLimit.count() + 999) / 1000) + " s";
            killed = true;
            break;
        }
        // A watched check looks for a cancel ten times a second.
        if (watch != nullptr) left = std::min(left, std::chrono::milliseconds(100));
        if (::poll(polled.data(), polled.size(), static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            run.Failure = "gpgv could not be watched: " + std::string(std::strerror(errno));
            killed = true;
            break;
        }
        for (const pollfd& ready : polled) {
            if (ready.revents == 0) continue;
            if (ready.fd == input.Parent.Get()) {
                if (unsent.empty() && inputFile.Get() >= 0) {
                    const TReadResult read =
                        ReadHandle(inputFile.Get(), piece.Data(),
                                   static_cast<std::int64_t>(piece.Size()), TReadUntil::Any);
                    if (read.Error != 0) {
                        run.Failure = request.InputFile + ": " + std::strerror(read.Error);
                        killed = true;
                        break;
                    }
                    if (read.Bytes == 0) inputFile.Close();
                    unsent = std::string_view(piece.Data(), static_cast<std::size_t>(read.Bytes));
                }
                const ssize_t sent =
                    unsent.empty() ? 0
                                   : ::send(ready.fd, unsent.data(),
                                            std::min<std::size_t>(unsent.size(), 64 << 10),
                                            MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent > 0) {
                    unsent.remove_prefix(static_cast<std::size_t>(sent));
                    if (request.Watch != nullptr && inputFile.Get() >= 0)
                        request.Watch->Done += sent;
                }
                // gpgv may stop reading early (a signature it cannot read): that is its answer.
                if ((unsent.empty() && inputFile.Get() < 0) ||
                    (sent < 0 && errno != EAGAIN && errno != EINTR))
                    input.Parent.Close();
                continue;
            }
            for (TSink& sink : sinks) {
                if (ready.fd != sink.Channel->Get()) continue;
                char buffer[16 << 10];
                const ssize_t got = ::read(ready.fd, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    sink.Channel->Close();
                    continue;
                }
                const std::size_t room = sink.Limit - std::min(sink.Limit, sink.Text->size());
                sink.Text->append(buffer, std::min(room, static_cast<std::size_t>(got)));
                if (static_cast<std::size_t>(got) > room && sink.CapIsFailure) {
                    run.Failure = "gpgv wrote more than a signature check can";
                    killed = true;
                }
            }
        }
    }
    if (killed) KillGroup(child);
    // Its outputs are closed: it ends now, or it is ended at the time limit.
    int waitStatus = 0;
    while (true) {
        const pid_t ended = ::waitpid(child, &waitStatus, killed ? 0 : WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) break;
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            run.Failure = "gpgv did not end within its time limit";
            KillGroup(child);
            killed = true;
        } else if (ended == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (!killed && WIFEXITED(waitStatus))
        run.ExitStatus = WEXITSTATUS(waitStatus);
    else if (run.Failure.empty())
        run.Failure = "gpgv ended abnormally";
    return run;
}
