// The window while a file is hashed on its worker: the progress of a long
// computation, Cancel, errors from the worker, and quitting in the middle.
// Long computations hash large sparse files under MD2, the slowest algorithm.
#include "EngineHash.h"
#include "HashCatalog.h"
#include "HashJob.h"
#include "ProgressForm.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Drives the real window by keys and clicks and checks what it shows before, during and after a
// computation on a worker thread. Choosing a file or a row comes back once the computation has
// ended or been cancelled, so a test cannot act in the middle in its own sequence of calls. It
// declares a TProgressWatch before the call instead: the watch's timer fires in the event loop
// that runs meanwhile and calls the test's step, which clicks Cancel, pastes, truncates the file
// or quits. Local variables captured by reference carry what the step saw back to the test, which
// compares them after the call.
constexpr int MD2Row = 0;
// The row constants are compared with ComboBox1's currentIndex, so they must follow the order of
// that box's entries.
constexpr int MD4Row = 1;
constexpr int MD5Row = 2;
// MD2 takes most of a minute for it; every test stops it long before.
constexpr qint64 SlowSize = qint64{512} << 20;
// Well past the moment the progress appears, but done in a second or two.
constexpr qint64 MediumSize = qint64{16} << 20;

// The hashing workers alive in this process.
int WorkerThreads() {
    // The kernel lists one directory per thread here, with the thread's name in comm. The name
    // ends in a newline, hence the trimming. A thread may end between the listing and the open;
    // the open then fails and the thread adds 0.
    int workers = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        QFile comm(QString::fromStdString((task.path() / "comm").string()));
        workers += comm.open(QIODevice::ReadOnly) &&
                   comm.readLine().trimmed() == THashJob::WorkerThreadName;
    }
    return workers;
}

// Whether process pid has a handler of its own for signal.
bool CatchesSignal(qint64 pid, int signal) {
    // The SigCgt line holds a hexadecimal mask in which signal n has bit n - 1. SIGTERM is 15, so
    // a mask of 4000 shifted right by 14 leaves 1, a handler is installed. A process that is gone,
    // or a status without that line, counts as not catching the signal.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Takes the expected digest straight from the algorithm's class, with no window involved, to
// compare with what the form shows. The result of the lookup is dereferenced at once, so the name
// must be one the catalog knows.
QString HexDigestOfFile(const char* algorithm, const QString& fileName) {
    return QString::fromStdString(FindHashAlgorithm(algorithm)->Class->CalcFile(
        fileName.toStdString(), &TFormat_HEX::ClassRef));
}

// While a handler runs, looks for the progress window every few milliseconds
// and hands it to the test's step for as long as it is shown; counts how
// often it appeared.
class TProgressWatch : public QObject {
public:
    // The step may be left empty by a test that needs just the count; the ticker checks for that,
    // since calling an empty std::function throws.
    explicit TProgressWatch(std::function<void(QDialog& progress)> step = {})
        : FStep(std::move(step)) {
        // The filter sits on the application because the progress window does not exist yet and a
        // test has no pointer to it. It goes away with this object, so a watch counts within its
        // own scope.
        QCoreApplication::instance()->installEventFilter(this);
        // The ticks need a running event loop, and the one that runs while a file is hashed serves
        // them. The step is called again at later ticks while the window stays visible, so a step
        // that must act once keeps a flag of its own.
        FTicker.callOnTimeout([this] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == QStringLiteral("ProgressForm") && window->isVisible() &&
                    FStep)
                    FStep(static_cast<QDialog&>(*window));
        });
        FTicker.start(10);
    }
    // Counts Show events, not windows: one progress window hidden and shown again would count
    // twice. It is therefore exact even for a window that comes and goes between two ticks.
    int Appearances = 0;

protected:
    // Returning false passes the event on to its receiver, so watching changes nothing in the
    // window's behaviour.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show &&
            watched->objectName() == QStringLiteral("ProgressForm"))
            ++Appearances;
        return false;
    }

private:
    std::function<void(QDialog&)> FStep;
    QTimer FTicker;
};

// Finds a child by type and object name. A missing part ends the whole run through qFatal, so
// callers can use the result without a null check.
template <typename T> T* Part(QWidget& progress, const char* name) {
    T* part = progress.findChild<T*>(QString::fromLatin1(name));
    if (!part) qFatal("no part %s", name);
    return part;
}

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each test and around each
// row of a data-driven one. A slot ending in _data is no test itself but fills the table for the
// one of the same name. The private base supplies the window and the helpers that operate it.
class ProgressTest : public QObject, private TWindowDriver {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aFastFileShowsNoProgress();
    void aSlowComputationShowsItsProgressAndTheWindowStaysAlive();
    void aComputationThatOutlastsTheDelayDeliversItsResult();
    void closingTheProgressWindowCancels();
    void theAlgorithmSearchShowsItsProgressAndCancels();
    void aChecksumPastedDuringAReadCancelsItForItsOwn();
    void theFilesOwnSignatureShowsItsProgressAndCancels();
    void anErrorOnTheWorkerReachesTheErrorBox();
    void quittingInTheMiddle_data();
    void quittingInTheMiddle();
    void aTerminationSignalEndsTheProgramCleanly();
    void progressFigures_data();
    void progressFigures();

private:
    QString SparseFile(const QString& name, qint64 size);
    // Picks MD2, chooses a small file and types its digest as the expected checksum.
    QString MatchASmallFile();
};

void ProgressTest::init() {
    // The clipboard outlives a window, and one test puts a checksum on it. Emptying it before the
    // window opens keeps that text out of the next test.
    QGuiApplication::clipboard()->clear();
    OpenWindow();
}

void ProgressTest::cleanup() {
    CloseWindow();
}

// Extending a new file by resize writes no data: it reads as zeros up to size and takes hardly any
// disk space where sparse files are supported. The file is closed on return, so the form can open
// it by the path.
QString ProgressTest::SparseFile(const QString& name, qint64 size) {
    const QString path = FFolder->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        qFatal("cannot make %s", qPrintable(path));
    return path;
}

QString ProgressTest::MatchASmallFile() {
    // Picked by the user, the slowest algorithm is computed whatever the checksum.
    SelectAlgorithmByKeys(MD4Row);
    // MD2 is the row the program starts on by itself. Going to MD4 and back is what turns it into
    // the user's choice.
    SelectAlgorithmByKeys(MD2Row);
    ChooseFileByClick(WriteFile(QStringLiteral("abc.txt"), "abc"));
    const QString digest = Child<QLineEdit>("Edit2")->text();
    QTest::keyClicks(Child<QLineEdit>("Edit3"), digest);
    // The callers go on to check that a digest and a verdict disappear, which would prove nothing
    // if they had not been there. QVERIFY returns without a value and so cannot be used in a
    // function that returns a string.
    if (digest.isEmpty() || !Child<QLabel>("Image3")->isVisible()) qFatal("no match to start from");
    return digest;
}

void ProgressTest::aFastFileShowsNoProgress() {
    // Declared before the first computation, so the zero below covers the small file under MD2 and
    // MD5 and the empty file too.
    TProgressWatch watch;
    MatchASmallFile();
    SelectAlgorithmByKeys(MD5Row);
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    ChooseFileByClick(WriteFile(QStringLiteral("empty.bin"), ""));
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    QCOMPARE(watch.Appearances, 0);
    QVERIFY(FForm->ErrorBoxes.empty());
}

void ProgressTest::aSlowComputationShowsItsProgressAndTheWindowStaysAlive() {
    const QString digest = MatchASmallFile();
    const QString big = SparseFile(QStringLiteral("dvd.iso"), SlowSize);

    struct TSeen {
        QString File, Algorithm, Figures, Percent;
        std::vector<int> Values;
        // Starts at -1, below any count, and is set at the first sight of the progress.
        int PaintsAtFirstSight = -1;
        int Paints = 0;
        bool InputTried = false;
        bool Cancelled = false;
    } seen;
    // Paint events reach the window only while an event loop runs.
    struct TPaintCounter : QObject {
        // Refers to the counter in seen, which must therefore be declared first and outlive this
        // filter.
        int& Paints;
        explicit TPaintCounter(int& paints) : Paints(paints) {}
        bool eventFilter(QObject*, QEvent* event) override {
            Paints += event->type() == QEvent::Paint;
            return false;
        }
    } paintCounter(seen.Paints);
    FForm->installEventFilter(&paintCounter);

    // Works in two stages. The first tick that sees the window tries input on the main window and
    // asks for a repaint; later ticks wait for proof that the window was painted and the bar
    // moved, then click Cancel. Percent and figures are overwritten at each tick, so the last ones
    // before Cancel are checked.
    TProgressWatch watch([&](QDialog& progress) {
        if (seen.Cancelled) return;
        auto* bar = Part<QProgressBar>(progress, "ProgressBar");
        seen.Values.push_back(bar->value());
        seen.Percent = bar->text();
        seen.Figures = Part<QLabel>(progress, "FiguresLabel")->text();
        if (!seen.InputTried) {
            seen.InputTried = true;
            seen.File = Part<QLabel>(progress, "FileLabel")->text();
            seen.Algorithm = Part<QLabel>(progress, "AlgorithmLabel")->text();
            // The rest of the window takes no input meanwhile, but for the
            // expected box.
            QTest::mouseClick(Child<QLineEdit>("Edit1"), Qt::LeftButton);
            QTest::keyClicks(Child<QLineEdit>("Edit3"), QStringLiteral("00"));
            QTest::keyClick(Child<QComboBox>("ComboBox1"), Qt::Key_Down);
            // Taken before update(), which merely schedules a paint. A higher count at a later
            // tick thus means that the event loop delivered one while the hash was running.
            seen.PaintsAtFirstSight = seen.Paints;
            FForm->update();
            return;
        }
        // Cancel waits until both signs of life are there. The bar must also be above 0, because a
        // QProgressBar that was given no value yet reports -1, and a step from -1 to 0 is not
        // progress through the file.
        if (seen.Paints > seen.PaintsAtFirstSight && seen.Values.back() > seen.Values.front() &&
            seen.Values.back() > 0) {
            seen.Cancelled = true;
            QTest::mouseClick(Part<QAbstractButton>(progress, "CancelButton"), Qt::LeftButton);
        }
    });
    ChooseFileByClick(big);

    QCOMPARE(watch.Appearances, 1);
    QVERIFY(seen.Cancelled);
    QCOMPARE(seen.File, big);
    // The user's row, and the published row of the checksum's length in the same read.
    QCOMPARE(seen.Algorithm, QStringLiteral("MD2, MD5"));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d%$")).match(seen.Percent).hasMatch(),
             qPrintable(seen.Percent));
    // Matches a text such as "45.2 MB/s, 0:11 left". A time with hours, such as 2:36:38, would not
    // match, so the estimate has to stay under an hour. The text cannot be blank here, as the bar
    // had risen above 0 when it was last read.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d MB/s, \\d+:\\d\\d left$"))
                 .match(seen.Figures)
                 .hasMatch(),
             qPrintable(seen.Figures));
    // The bar may stand still between ticks but must not go back.
    QVERIFY(std::is_sorted(seen.Values.begin(), seen.Values.end()));
    QVERIFY(seen.Values.back() < 1000);

    // As after an error, the path box already shows the new file, and no
    // digest or verdict of the previous one is left.
    QVERIFY(FForm->ErrorBoxes.empty());
    // One run belongs to the small file and one to the big file. A third would mean that the click
    // on Edit1 during the hash had opened the file dialog.
    QCOMPARE(FForm->DialogRuns, 2);
    QCOMPARE(Child<QLineEdit>("Edit1")->text(), big);
    QVERIFY(Child<QLineEdit>("Edit2")->text().isEmpty());
    // The two zeros typed during the hash were accepted, while the Down key in the algorithm box,
    // sent at the same moment, changed nothing.
    QCOMPARE(Child<QLineEdit>("Edit3")->text(), digest + QStringLiteral("00"));
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), MD2Row);
    QVERIFY(!Child<QLabel>("Image3")->isVisible());
    QCOMPARE(Child<QLineEdit>("Edit3")->width(), 415);
    // A progress window that still exists but is hidden passes; a visible one does not.
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(window->objectName() != QStringLiteral("ProgressForm") || !window->isVisible());

    // The window works on.
    QTest::keyClicks(Child<QLineEdit>("Edit3"), QStringLiteral("0"));
    QCOMPARE(Child<QLineEdit>("Edit3")->text(), digest + QStringLiteral("000"));
}

void ProgressTest::aComputationThatOutlastsTheDelayDeliversItsResult() {
    const QString file = SparseFile(QStringLiteral("medium.bin"), MediumSize);
    // No step is passed, so the computation runs to its end undisturbed and the watch just counts.
    TProgressWatch watch;
    SelectAlgorithmByKeys(MD4Row);
    SelectAlgorithmByKeys(MD2Row); // the user's
    ChooseFileByClick(file);
    QCOMPARE(watch.Appearances, 1);
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), HexDigestOfFile("MD2", file));
    QVERIFY(FForm->ErrorBoxes.empty());
    // Typing the shown digest back in must give a match, which shows that the delivered result is
    // also the one used for the comparison.
    QTest::keyClicks(Child<QLineEdit>("Edit3"), Child<QLineEdit>("Edit2")->text());
    QVERIFY(Child<QLabel>("Image3")->isVisible());
}

void ProgressTest::closingTheProgressWindowCancels() {
    const QString big = SparseFile(QStringLiteral("dvd.iso"), SlowSize);
    SelectAlgorithmByKeys(MD4Row);
    ChooseFileByClick(big);
    const QString md4 = Child<QLineEdit>("Edit2")->text();
    QCOMPARE(md4, HexDigestOfFile("MD4", big));
    // Two digits cannot equal the MD4 digest, yet Image3 is shown for a mismatch as well. That
    // gives a visible verdict which the cancelled computation must remove.
    QTest::keyClicks(Child<QLineEdit>("Edit3"), QStringLiteral("00"));
    QVERIFY(Child<QLabel>("Image3")->isVisible());

    bool closed = false;
    // Created after the MD4 read, which may show a progress window of its own; closed can then be
    // set by the MD2 read alone.
    TProgressWatch watch([&](QDialog& progress) {
        if (closed) return;
        // Set before the call to close(), so a later tick finds the work done and leaves the
        // window alone.
        closed = true;
        progress.close(); // as its title bar's close button does
    });
    SelectAlgorithmByKeys(MD2Row);
    QVERIFY(closed);
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), MD2Row);
    QVERIFY(Child<QLineEdit>("Edit2")->text().isEmpty());
    QVERIFY(!Child<QLabel>("Image3")->isVisible());
    QVERIFY(FForm->ErrorBoxes.empty());
}

void ProgressTest::theAlgorithmSearchShowsItsProgressAndCancels() {
    const QString big = SparseFile(QStringLiteral("dvd.iso"), SlowSize);
    // The user's own choice of MD4 gives a quick digest and a row that must both survive the
    // cancelled search.
    SelectAlgorithmByKeys(MD4Row);
    ChooseFileByClick(big);
    const QString md4 = Child<QLineEdit>("Edit2")->text();
    // No published row gives 48 digits: both rows that do are read together.
    QTest::keyClicks(Child<QLineEdit>("Edit3"), QString(48, u'0'));
    QVERIFY(!Child<QLabel>("Image3")->isVisible());

    QString algorithms;
    // The watch starts after the MD4 read, so the single appearance expected below is that of the
    // search.
    TProgressWatch watch([&](QDialog& progress) {
        if (!algorithms.isEmpty()) return;
        algorithms = Part<QLabel>(progress, "AlgorithmLabel")->text();
        QTest::mouseClick(Part<QAbstractButton>(progress, "CancelButton"), Qt::LeftButton);
    });
    // Return starts the search. Typing the 48 digits alone left Image3 hidden, so the same check
    // afterwards shows that Cancel produced no verdict either.
    QTest::keyClick(Child<QLineEdit>("Edit3"), Qt::Key_Return);
    QCOMPARE(watch.Appearances, 1);
    QCOMPARE(algorithms, QStringLiteral("Haval192, Tiger"));
    // The worker must have ended by the time the key press returns, not at some later moment.
    QCOMPARE(WorkerThreads(), 0);
    // The user's row and its digest stay; the search did not end, so no verdict shows.
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), MD4Row);
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), md4);
    QVERIFY(!Child<QLabel>("Image3")->isVisible());
    QVERIFY(FForm->ErrorBoxes.empty());
}

void ProgressTest::theFilesOwnSignatureShowsItsProgressAndCancels() {
    // gpgv stands in: it reads until it is cancelled.
    CloseWindow();
    // init has already opened a window with the usual checks, so it is closed and replaced by one
    // with these functions. The first hands the contents of a checksum file back unchanged, with a
    // default signature outcome.
    OpenWindow({[](const std::string&, std::string contents) {
                    TCheckedChecksumFile checked;
                    checked.Contents = std::move(contents);
                    return checked;
                },
                [](const std::string&, TReadWatch& watch) {
                    // The loop has no other way out, so the return of ChooseFileByClick below is
                    // itself the proof that the click on Cancel reached this function. Done grows
                    // meanwhile as it would in a real read.
                    while (!watch.Cancelled) {
                        watch.Done += 1;
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                    TSignatureOutcome outcome;
                    outcome.Verdict = TSignatureVerdict::Error;
                    // An error with this reason must lead to the wording checked below in
                    // SignatureLabel, and not to an error box.
                    outcome.Reason = GpgvCancelled;
                    return outcome;
                },
                {}, // checked by a read of its own, not over the hash's
                {}});
    QString algorithms, title;
    TProgressWatch watch([&](QDialog& progress) {
        if (!algorithms.isEmpty()) return;
        algorithms = Part<QLabel>(progress, "AlgorithmLabel")->text();
        title = progress.windowTitle();
        QTest::mouseClick(Part<QAbstractButton>(progress, "CancelButton"), Qt::LeftButton);
    });
    // Three bytes are hashed well within the delay, so the one progress window seen belongs to the
    // signature check.
    ChooseFileByClick(WriteFile(QStringLiteral("abc.txt"), "abc"));
    QCOMPARE(watch.Appearances, 1);
    QCOMPARE(algorithms, QStringLiteral("OpenPGP signature"));
    QCOMPARE(title, QStringLiteral("Checking signature"));
    QCOMPARE(Child<QLabel>("SignatureLabel")->text(),
             QStringLiteral("The signature of abc.txt was not checked: you cancelled the check"));
    QVERIFY(FForm->ErrorBoxes.empty());
}

void ProgressTest::aChecksumPastedDuringAReadCancelsItForItsOwn() {
    const QString big = SparseFile(QStringLiteral("dvd.iso"), SlowSize);
    const QString md5 = HexDigestOfFile("MD5", big);
    QStringList algorithms;
    TProgressWatch watch([&](QDialog& progress) {
        const QString shown = Part<QLabel>(progress, "AlgorithmLabel")->text();
        // Each label is handled the first time it is seen. The name is added before the paste, so
        // later ticks do not paste again.
        if (algorithms.contains(shown)) return;
        algorithms << shown;
        if (shown != QStringLiteral("MD2")) return;
        // The clipboard gets a whole line of a checksum file: lower-case digest, two spaces, file
        // name. Edit3 must end up with the bare digest in upper case, as the comparison with md5
        // below requires.
        QGuiApplication::clipboard()->setText(md5.toLower() + QStringLiteral("  dvd.iso"));
        QTest::keySequence(Child<QLineEdit>("Edit3"), QKeySequence::Paste);
    });
    ChooseFileByClick(big); // MD2: the program's row, and no checksum yet
    // The read of MD2 gave way to that of the pasted checksum's row.
    QCOMPARE(algorithms.front(), QStringLiteral("MD2"));
    // The read for MD5 may be over before a tick sees its name; the list then holds MD2 alone. The
    // digest checked below proves in either case that MD5 was computed.
    QVERIFY(algorithms.size() == 1 || algorithms.back() == QStringLiteral("MD5"));
    QCOMPARE(Child<QLineEdit>("Edit3")->text(), md5);
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), MD5Row);
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), md5);
    QVERIFY(Child<QLabel>("Image3")->isVisible());
    QCOMPARE(Child<QLabel>("Image3")->accessibleName(), QStringLiteral("Checksums match"));
    QVERIFY(FForm->ErrorBoxes.empty());
}

void ProgressTest::anErrorOnTheWorkerReachesTheErrorBox() {
    // Starts from a match, so there are a digest and a verdict for the error to clear.
    const QString digest = MatchASmallFile();
    const QString big = SparseFile(QStringLiteral("shrinks.iso"), SlowSize);
    bool shrunk = false;
    TProgressWatch watch([&](QDialog&) {
        // Cuts the file to nothing while the worker is reading it, so the read comes up short of
        // the size it began with. A failed resize leaves shrunk false and is tried again at the
        // next tick.
        if (!shrunk) shrunk = QFile::resize(big, 0);
    });
    ChooseFileByClick(big);
    QVERIFY(shrunk);
    QCOMPARE(FForm->ErrorBoxes.size(), std::size_t(1));
    QCOMPARE(FForm->ErrorBoxes[0].Text, QStringLiteral("Stream-Lesefehler."));
    QCOMPARE(Child<QLineEdit>("Edit1")->text(), big);
    QVERIFY(Child<QLineEdit>("Edit2")->text().isEmpty());
    QCOMPARE(Child<QLineEdit>("Edit3")->text(), digest);
    QVERIFY(!Child<QLabel>("Image3")->isVisible());
}

void ProgressTest::quittingInTheMiddle_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("the application quits") << "quit";
    QTest::newRow("the main window is closed") << "close";
    // Leaves every event loop without closing any window first.
    QTest::newRow("the application exits") << "exit";
}

void ProgressTest::quittingInTheMiddle() {
    QFETCH(QString, how);
    const QString big = SparseFile(QStringLiteral("dvd.iso"), SlowSize);
    // -1 means that no progress was seen yet. The step replaces it by a count of at least 0, which
    // also keeps it from quitting twice.
    int workersWhileHashing = -1;
    bool handlerReturned = false;
    TProgressWatch watch([&](QDialog&) {
        if (workersWhileHashing >= 0) return;
        workersWhileHashing = WorkerThreads();
        if (how == QStringLiteral("quit"))
            QApplication::quit();
        else if (how == QStringLiteral("close"))
            FForm->close();
        else
            QApplication::exit(0);
    });
    // The program's own event loop, which quitting ends.
    QTimer::singleShot(0, this, [&] {
        // Runs inside exec() below, so the step quits while this call is still waiting for the
        // hash. Reaching the next statement shows that the wait was unwound and the handler
        // returned.
        ChooseFileByClick(big);
        handlerReturned = true;
    });
    // Keeps a failed quit from hanging the run: after two minutes exec() returns 1 and the
    // comparison with 0 fails.
    QTimer::singleShot(std::chrono::minutes(2), this, [] { QApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(handlerReturned);
    // One worker while hashing and none after exec() prove that quitting ended a thread that
    // really was running.
    QCOMPARE(workersWhileHashing, 1);
    QCOMPARE(WorkerThreads(), 0);
    QVERIFY(Child<QLineEdit>("Edit2")->text().isEmpty());
    QVERIFY(FForm->ErrorBoxes.empty());
}

void ProgressTest::aTerminationSignalEndsTheProgramCleanly() {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORN_PROGRAM_FILE), {});
    QVERIFY(program.waitForStarted());
    // A SIGTERM before the program has installed its handler would kill it by the default action.
    // Having started is therefore not enough; the signal waits until the handler shows in the
    // process status.
    QVERIFY(QTest::qWaitFor([&] { return CatchesSignal(program.processId(), SIGTERM); }, 30000));
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(30000));
    // Death by the signal itself would be reported as CrashExit. A normal exit with code 0 means
    // that the handler led the program out by its regular way.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void ProgressTest::progressFigures_data() {
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("figures");
    // With nothing done the speed would be 0 and the time left a division by it; with no time
    // passed the speed itself cannot be computed. Both give an empty text.
    QTest::newRow("nothing yet") << qint64(0) << qint64(1000) << 1.0 << "";
    QTest::newRow("no time yet") << qint64(10) << qint64(1000) << 0.0 << "";
    // A megabyte is 1,000,000 bytes here. The 990,000,000 bytes left at 10,000,000 a second take
    // 99 seconds, shown as 1:39.
    QTest::newRow("minutes") << qint64(10'000'000) << qint64(1'000'000'000) << 1.0
                             << "10.0 MB/s, 1:39 left";
    // 1,000,000 bytes in 2 seconds make 0.5 MB/s. The 4,699,000,000 bytes left take 9398 seconds:
    // 2 hours, 36 minutes and 38 seconds.
    QTest::newRow("hours") << qint64(1'000'000) << qint64(4'700'000'000) << 2.0
                           << "0.5 MB/s, 2:36:38 left";
    // 12.345678 is shown with one decimal as 12.3, and the two thirds left take 2 seconds, padded
    // to 0:02.
    QTest::newRow("rounded") << qint64(12'345'678) << qint64(12'345'678 * 3) << 1.0
                             << "12.3 MB/s, 0:02 left";
}

void ProgressTest::progressFigures() {
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(double, seconds);
    QFETCH(QString, figures);
    QCOMPARE(ProgressFigures(done, total, seconds), figures);
}

// Creates the application object before the tests run, which the windows and the filter of
// TProgressWatch need. The moc output is included after it because a class with Q_OBJECT is
// defined in a source file.
QTEST_MAIN(ProgressTest)
#include "ProgressTest.moc"
