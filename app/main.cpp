// The verifier's start: the application object, the main window, the message
// loop. "VornChecksumVerifier [FILE]" opens with FILE chosen and hashed;
// "VornChecksumVerifier --check SUMFILE" opens the view that checks every
// file SUMFILE lists, alone.
#include "ChecksumFileView.h"
#include "FileStream.h" // ExpandFileName
#include "MainWindow.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe that carries a termination signal into the event loop.
int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP end the program as quitting it does: a
// computation still running is cancelled and its worker ended first. A second
// signal ends the program at once, should the first find it stuck.
void QuitOnTerminationSignals(QApplication& application) {
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [notifier] {
        notifier->setEnabled(false);
        QApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[]) {
    // Without a display Qt aborts with a fatal error; say plainly what to do instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("VornChecksumVerifier: no display to show the window on.\n"
                   "Start it in a desktop session, or under a virtual display:\n"
                   "    xvfb-run -a VornChecksumVerifier\n",
                   stderr);
        return 1;
    }

    QApplication application(argc, argv);
    QuitOnTerminationSignals(application);
    // The arguments as the system gave them (less those Qt took): a file
    // name need not be UTF-8.
    const std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.size() == 3 && arguments[1] == "--check") {
        TChecksumFileView view(ExpandFileName(arguments[2]), "");
        view.show();
        return application.exec();
    }
    TForm1 Form1;
    Form1.Start(arguments);
    return application.exec();
}
