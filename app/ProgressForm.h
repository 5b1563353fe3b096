// The progress of a long computation: the file, the algorithm, the share done,
// the speed and the time left, and a Cancel button. Closing it is Cancel.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QProgressBar;

// A label under parent with an object name, by which tests find it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text);

// "12.3 MB/s, 1:23 left" for done of total bytes after seconds; empty before
// anything has been hashed.
QString ProgressFigures(std::int64_t done, std::int64_t total, double seconds);

class TProgressForm : public QDialog {
public:
    TProgressForm(QWidget* parent, const QString& fileName, const QString& algorithm);
    void ShowProgress(std::int64_t done, std::int64_t total, double seconds);

private:
    QProgressBar* FBar;
    QLabel* FFigures;
};
