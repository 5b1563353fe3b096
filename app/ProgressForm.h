// The progress of a long computation: the file, the algorithm, the share done,
// the speed and the time left, and a Cancel button. Closing it is Cancel.
// While it shows, the window under it takes no input.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class THashJob;
struct THashAlgorithm;

// The window's file hasher: the file is hashed under the algorithms on a
// worker thread; a computation that takes longer than a moment shows its
// progress over window, and meanwhile the rest of window takes no input but
// for stillOpen, whose handlers may run inside this call. running points to
// the job while it runs, so that such a handler can cancel it. Errors, and a
// cancel (ECancelled), leave it as exceptions.
std::vector<std::string> HashShowingProgress(QWidget& window, QWidget& stillOpen,
                                             THashJob*& running,
                                             const std::vector<const THashAlgorithm*>& algorithms,
                                             const std::string& fileName);

// "12.3 MB/s, 1:23 left" for done of total bytes after seconds; empty before
// anything has been hashed.
QString ProgressFigures(std::int64_t done, std::int64_t total, double seconds);

class TProgressForm : public QDialog {
public:
    // algorithms: the names of those computed, separated by commas.
    TProgressForm(QWidget* parent, const QString& fileName, const QString& algorithms);
    void ShowProgress(std::int64_t done, std::int64_t total, double seconds);

private:
    QProgressBar* FBar;
    QLabel* FFigures;
};
