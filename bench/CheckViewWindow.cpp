// Checks a checksum file in the checksum-file view as a user opens it: the
// main window has the checksum file chosen and hashed, and its link "… lists
// N files: check them" is followed. Prints the wall time from the link to the
// view's verdict, so that bench/checkview.sh can set the view beside
// `vornsum -c`:
//   vorn_checkview_window SUMFILE
// prints the seconds and the verdict; exits 0 when the check passed. The
// window shows offscreen when there is no display.
#include "ChecksumFileView.h"
#include "MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

// Runs the event loop until done() holds, looking between events: a
// millisecond is finer than the times measured and wakes too seldom to cost any.
template <class TDone> void RunUntil(TDone done) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) QApplication::exit();
    });
    poll.start(1);
    QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_checkview_window SUMFILE\n");
        return 2;
    }
    QApplication app(argc, argv);
    TForm1 form;
    form.Start({argv[0], argv[1]});
    auto* link = form.findChild<QLabel*>(QStringLiteral("CheckLink"));
    const auto* computed = form.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    RunUntil([&] { return link->isVisible() && !computed->text().isEmpty(); });

    const auto start = std::chrono::steady_clock::now();
    emit link->linkActivated(QStringLiteral("check"));
    const auto* view = form.findChild<TChecksumFileView*>();
    RunUntil([&] { return !view->Running(); });
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n%s\n", elapsed.count(), view->Rows().Verdict().Text.c_str());
    return view->Rows().Verdict().Passed ? 0 : 1;
}
