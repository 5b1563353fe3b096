// Checks a checksum file in the checksum-file view itself, its window shown
// (offscreen when there is no display), and prints the wall time from the
// view's start to its end, the start-up of the program's windows left out, so that
// bench/checkview.sh can set the whole view beside `vornsum -c`:
//   vorn_checkview_window SUMFILE
// prints the seconds and the verdict; exits 0 when the check passed.
#include "ChecksumFileView.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_checkview_window SUMFILE\n");
        return 2;
    }
    QApplication app(argc, argv);
    // The window system and the fonts are made ready first, as the main
    // window has made them when its link opens the view.
    QLabel before(QStringLiteral("Vorn Checksum Verifier")); // its text loads the fonts
    before.show();
    QApplication::processEvents();
    before.hide();
    const auto start = std::chrono::steady_clock::now();
    TChecksumFileView view(argv[1], "");
    view.show();
    // Looks for the end between the view's events; a millisecond is finer
    // than the times measured and wakes too seldom to cost any.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!view.Running()) QApplication::quit();
    });
    poll.start(1);
    QApplication::exec();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n%s\n", elapsed.count(), view.Rows().Verdict().Text.c_str());
    return view.Rows().Verdict().Passed ? 0 : 1;
}
