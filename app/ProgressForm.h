// The progress of a long computation: the file, the algorithm, the share done,
// the speed and the time left, and a Cancel button. Closing it is Cancel.
// While it shows, the window under it takes no input.
#pragma once

#include "ChecksumSignature.h"
#include "HashJob.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
struct THashAlgorithm;

// The window's file hasher: the file is hashed under the algorithms on a
// worker thread; a computation that takes longer than a moment shows its
// progress over the window, and meanwhile the rest of the window takes no
// input but for stillOpen, whose handlers may run inside Hash and may cancel
// the computation. Errors, and a cancel (ECancelled), leave Hash as exceptions.
class TWindowHasher {
public:
    explicit TWindowHasher(QWidget& window) : FWindow(window) {}

    // tee, if any, takes every byte of the read (THashJob).
    std::vector<std::string> Hash(QWidget& stillOpen,
                                  const std::vector<const THashAlgorithm*>& algorithms,
                                  const std::string& fileName, IReadTee* tee = nullptr);
    bool Running() const { return FJob.has_value(); }
    // Stops the computation that is running, if any.
    void Cancel();

private:
    QWidget& FWindow;
    std::optional<THashJob> FJob; // while Hash runs
};

// Runs work on a thread of its own and waits for it while the window paints
// but takes no input; an exception that leaves work leaves this too. For
// short work such as a signature check, which shows no progress.
void RunOffWindowThread(QWidget& window, const std::function<void()>& work);

// The signature beside a download checked over the download by check on a
// worker thread, watch following it: as a hash, after a moment its progress
// shows over the window, which meanwhile takes no input, and Cancel stops it
// (the outcome then says so).
TSignatureOutcome CheckWithProgress(QWidget& window, const std::string& fileName,
                                    TReadWatch& watch, std::function<TSignatureOutcome()> check);

// "12.3 MB/s, 1:23 left" for done of total bytes after seconds; empty before
// anything has been hashed.
QString ProgressFigures(std::int64_t done, std::int64_t total, double seconds);

class TProgressForm : public QDialog {
public:
    // algorithms: the names of those computed, separated by commas; title:
    // what is being done.
    TProgressForm(QWidget* parent, const QString& fileName, const QString& algorithms,
                  const QString& title);
    void ShowProgress(std::int64_t done, std::int64_t total, double seconds);

private:
    QProgressBar* FBar;
    QLabel* FFigures;
};
