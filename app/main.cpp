// The verifier's start: the application object, the main window, the message loop.
#include "MainWindow.h"

#include <QApplication>

#include <cstdio>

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
    // One pixel of the design is one pixel of the screen, whatever its density.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    QApplication application(argc, argv);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
