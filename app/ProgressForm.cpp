#include "ProgressForm.h"

#include "ChecksumController.h"
#include "Components.h"
#include "DurationText.h"
#include "HashJob.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <future>

namespace {

// The bar counts in tenths of a percent, so that it moves visibly even on
// files of many gigabytes.
constexpr int BarSteps = 1000;
// Room for the file's name; longer names lose their middle.
constexpr int FileNameWidth = 360;

// How long a computation runs before its progress appears, and how often the
// progress is redrawn and the end of the computation looked for.
constexpr std::chrono::milliseconds ProgressDelay(330);
constexpr std::chrono::milliseconds ProgressInterval(100);

// Keeps the user's input away from a window, as a modal dialog over it would,
// but for one control of it, if any; painting, resizing and closing still reach it.
class TInputBlocker : public QObject {
public:
    TInputBlocker(QWidget* window, QWidget* stillOpen) : FWindow(window), FStillOpen(stillOpen) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    // Input reaches the window's platform window first, which hands it on
    // to the control it is for: that is where it is stopped.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return IsInput(event->type()) && watched->isWidgetType() &&
               BlockedControl(static_cast<QWidget*>(watched));
    }

private:
    static bool IsInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
            return true;
        default:
            return false;
        }
    }

    bool BlockedControl(QWidget* control) const {
        return control->window() == FWindow &&
               (FStillOpen == nullptr ||
                (control != FStillOpen && !FStillOpen->isAncestorOf(control)));
    }

    QWidget* FWindow;
    QWidget* FStillOpen;
};

} // namespace

QString ProgressFigures(std::int64_t done, std::int64_t total, double seconds) {
    if (done <= 0 || seconds <= 0) return QString();
    const double rate = static_cast<double>(done) / seconds;
    return QStringLiteral("%1 MB/s, %2 left")
        .arg(rate / 1e6, 0, 'f', 1)
        .arg(QString::fromStdString(
            DurationText(static_cast<double>(std::max<std::int64_t>(total - done, 0)) / rate)));
}

TProgressForm::TProgressForm(QWidget* parent, const QString& fileName, const QString& algorithms,
                             const QString& title)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(title);
    setFont(parent->font());

    auto* fileLabel = MakeLabel(this, "FileLabel", QString());
    fileLabel->setText(
        fileLabel->fontMetrics().elidedText(fileName, Qt::ElideMiddle, FileNameWidth));
    fileLabel->setMinimumWidth(FileNameWidth);
    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("ProgressBar"));
    FBar->setRange(0, BarSteps);
    FBar->setValue(0);
    FFigures = MakeLabel(this, "FiguresLabel", QString());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeLabel(this, "FileCaption", QStringLiteral("File:")), 0, 0);
    layout->addWidget(fileLabel, 0, 1);
    layout->addWidget(MakeLabel(this, "AlgorithmCaption", QStringLiteral("Algorithm:")), 1, 0);
    layout->addWidget(MakeLabel(this, "AlgorithmLabel", algorithms), 1, 1);
    layout->addWidget(FBar, 2, 0, 1, 2);
    layout->addWidget(FFigures, 3, 0, 1, 2);
    layout->addWidget(buttons, 4, 0, 1, 2);
    setFixedSize(sizeHint());
}

void TProgressForm::ShowProgress(std::int64_t done, std::int64_t total, double seconds) {
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0;
    SetProgress(*FBar, static_cast<int>(share * BarSteps));
    FBar->setFormat(QStringLiteral("%1%").arg(share * 100, 0, 'f', 1));
    FFigures->setText(ProgressFigures(done, total, seconds));
}

namespace {

// The check of a download's own signature as a job the progress follows:
// gpgv reads the download on a worker thread.
class TDownloadSignatureJob {
public:
    TDownloadSignatureJob(const std::string& fileName, TReadWatch& watch,
                          std::function<TSignatureOutcome()> check)
        : FWatch(watch), FTotal(FileSize(fileName)),
          FOutcome(std::async(std::launch::async, std::move(check))) {}

    THashJob::TProgress Progress() const { return {FWatch.Done, FTotal}; }
    THashJob::TClock::time_point Started() const { return FStarted; }
    bool WaitFor(std::chrono::milliseconds timeout) const {
        return FOutcome.wait_for(timeout) == std::future_status::ready;
    }
    bool Finished() const { return WaitFor(std::chrono::milliseconds(0)); }
    void Cancel() { FWatch.Cancelled = true; }
    TSignatureOutcome Result() { return FOutcome.get(); }

private:
    static std::int64_t FileSize(const std::string& fileName) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(fileName, error);
        return error ? -1 : static_cast<std::int64_t>(size);
    }

    const THashJob::TClock::time_point FStarted = THashJob::TClock::now();
    TReadWatch& FWatch;
    std::int64_t FTotal;
    std::future<TSignatureOutcome> FOutcome;
};

// Shows the progress of a job (THashJob or TDownloadSignatureJob) until it
// has finished or been cancelled, while the rest of the window takes no
// input but for stillOpen, if any.
template <typename TJob>
void ShowProgressUntilDone(QWidget& window, QWidget* stillOpen, TJob& job, const QString& fileName,
                           const QString& algorithms, const QString& title) {
    const TInputBlocker blocker(&window, stillOpen);
    TProgressForm progress(&window, fileName, algorithms, title);
    QEventLoop loop;
    auto showProgress = [&] {
        const THashJob::TProgress now = job.Progress();
        const std::chrono::duration<double> elapsed = THashJob::TClock::now() - job.Started();
        progress.ShowProgress(now.Done, now.Total, elapsed.count());
    };
    QTimer ticker;
    ticker.setInterval(ProgressInterval);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        if (job.Finished())
            loop.quit();
        else
            showProgress();
    });
    // Cancel, the progress window's close button and Escape.
    QObject::connect(&progress, &QDialog::rejected, &loop, [&] {
        job.Cancel();
        loop.quit();
    });

    showProgress();
    progress.show();
    progress.activateWindow();
    ticker.start();
    loop.exec();
    // The loop also ends when the application quits, which closing the
    // window does too.
    if (!job.Finished()) job.Cancel();
    progress.hide();
    window.activateWindow();
}

} // namespace

std::vector<std::string> TWindowHasher::Hash(QWidget& stillOpen,
                                             const std::vector<const THashAlgorithm*>& algorithms,
                                             const std::string& fileName, IReadTee* tee) {
    QStringList names;
    for (const THashAlgorithm* algorithm : algorithms)
        names << QString::fromLatin1(algorithm->Name);
    FJob.emplace(ClassesOf(algorithms), fileName, DefaultReadSize, tee);
    struct TEnded {
        std::optional<THashJob>& Job;
        ~TEnded() { Job.reset(); } // joins the worker, on every way out
    } ended{FJob};
    // Below the delay the window simply waits, as if it hashed by itself.
    if (!FJob->WaitFor(ProgressDelay))
        ShowProgressUntilDone(FWindow, &stillOpen, *FJob, QString::fromStdString(fileName),
                              names.join(QStringLiteral(", ")),
                              QStringLiteral("Calculating checksum"));
    return FJob->Result();
}

TSignatureOutcome CheckWithProgress(QWidget& window, const std::string& fileName,
                                    TReadWatch& watch,
                                    std::function<TSignatureOutcome()> check) {
    TDownloadSignatureJob job(fileName, watch, std::move(check));
    if (!job.WaitFor(ProgressDelay))
        ShowProgressUntilDone(window, nullptr, job, QString::fromStdString(fileName),
                              QStringLiteral("OpenPGP signature"),
                              QStringLiteral("Checking signature"));
    return job.Result();
}

void RunOffWindowThread(QWidget& window, const std::function<void()>& work) {
    std::future<void> done = std::async(std::launch::async, work);
    const auto finished = [&] {
        return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    if (!finished()) {
        const TInputBlocker blocker(&window, nullptr);
        QEventLoop loop;
        QTimer ticker;
        ticker.setInterval(std::chrono::milliseconds(10));
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
            if (finished()) loop.quit();
        });
        ticker.start();
        // The loop also ends when the application quits; the work still ends first.
        loop.exec();
    }
    done.get();
}

void TWindowHasher::Cancel() {
    if (FJob) FJob->Cancel();
}
