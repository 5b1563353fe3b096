// The real window driven through its widgets, as a user drives it: clicks,
// keys and pointer moves. Only the two modal dialogs are stood in for.
#include "AppVersion.h"
#include "ChecksumFileView.h"
#include "TemporaryDesktop.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The window shows digests in upper case, so the expected values are kept that way; tests that
// type or paste lower case convert them with toLower.
const QString Md5OfAbc = QStringLiteral("900150983CD24FB0D6963F7D28E17F72");
const QString Md4OfAbc = QStringLiteral("A448017AAF21D8525FC10AE87AA6729D");
const QString Sha256OfAbc =
    QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
// Positions in the algorithm list, counted from 0. They depend on the catalog's order: MD2 is row
// 0, MD4 row 1. Inserting an algorithm above them means changing these constants and the bare row
// numbers used in the tests.
constexpr int MD5Row = 2;
constexpr int SHA256Row = 9;

// The share of a picture's pixels that are clearly green and clearly red.
struct TColours {
    // Both shares run from 0 to 1 and are taken of the whole picture, transparent pixels included.
    double Green;
    double Red;
};

// Tells the check mark from the cross by colour, without comparing exact pixels. For a 24 by 24
// icon a share above 0.3 means at least 173 of 576 pixels.
TColours Colours(const QPixmap& picture) {
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int green = 0;
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Pixels more than half transparent count as neither colour but stay in the total, so
            // a picture with wide clear borders gets smaller shares.
            if (colour.alpha() < 128) continue;
            // The margin of 60 leaves out greys and faint tints, and a pixel can pass at most one
            // of the two tests. The bool adds 0 or 1.
            green += colour.green() > colour.red() + 60;
            red += colour.red() > colour.green() + 60;
        }
    // A double, so that the divisions below are not integer ones. An empty picture gives 0 / 0.0,
    // which is NaN, and a comparison such as > 0.3 is then false.
    const double pixels = image.width() * image.height();
    return {green / pixels, red / pixels};
}

} // namespace

// QObject has to be the first base for moc. The window FForm, the folder FFolder and the widget
// helpers used throughout are not declared here but come with the window driver.
class MainWindowTest : public QObject, private TWindowDriver {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function and around each row of a data-driven
    // one, so no window state carries over from one to the next.
    void init();
    void cleanup();

    void startsWithTheTitleAndNoResult();
    // A slot whose name ends in _data is not a test: Qt Test calls it first to fill the table,
    // then runs the slot of the same name once per row.
    void layout_data();
    void layout();
    void textsAndTooltips();
    void pictures();
    void tabOrder();
    void browsePicturePressedByKeys();
    void matchAndMismatch();
    void expectedTypedBeforeTheFile();
    void lowerCaseTypedInsideTurnsUpperWithCaretAtEnd();
    void browsePictureDoesWhatAClickIntoThePathBoxDoes();
    void cancelledDialogChangesNothing();
    void handCursorOverTheClickablePicturesOnly();
    void errorIsShownAndTheWindowWorksOn();
    void typedPathIsTakenOnEnterOrLeavingTheBox();
    void algorithmOfAnEnteredChecksumIsFound();
    void pastedChecksumIsSearchedAtOnce();
    void clipboardChecksumPicksTheFirstRead();
    void dropOfAFileOntoAnyControl();
    void dropOfTextOntoTheExpectedBox();
    void fileOnTheCommandLineBesideItsChecksumFile();
    void disagreeingChecksumFilesBesideTheFile();
    void signatureLine_data();
    void signatureLine();
    void fileNamedOnTheCommandLine();
    void checksumFileLinkOpensTheView();
    void realErrorBox();
    void realOpenDialog();
    void errorBoxText_data();
    void errorBoxText();
    void applicationTitle_data();
    void applicationTitle();
    void anchorsWhenTheWindowWidens();
    void logoStartsTheBrowserWithTheAddress();
    void logoWithoutBrowserDoesNothing();
    void builtProgramCarriesItsVersion();
    void filesWhoseSizeReadsZero_data();
    void filesWhoseSizeReadsZero();
    void aNameThatIsNoUtf8_data();
    void aNameThatIsNoUtf8();

private:
    // Drags data over control and drops it there, as the window system
    // delivers it; whether the window accepted the drop.
    bool DropOn(QWidget* control, const QMimeData& data);
    void ActivateWindow();
};

// The events go to the native window rather than to the control, so Qt itself finds the widget
// under the position and passes them on. A control that handled the drop wrongly by itself would
// therefore be noticed.
bool MainWindowTest::DropOn(QWidget* control, const QMimeData& data) {
    QWindow* window = FForm->windowHandle();
    const QPointF position = control->mapTo(FForm.get(), control->rect().center());
    QDragEnterEvent enter(position.toPoint(), Qt::CopyAction | Qt::LinkAction, &data,
                          Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &enter);
    // A refused drag gets no drop, just as a window system would withhold it; the caller sees
    // false in both cases.
    if (!enter.isAccepted()) return false;
    // The drop carries the action the window settled on while the drag entered, not the full set
    // that was offered.
    QDropEvent drop(position, enter.dropAction(), &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

// Tests that rely on keyboard focus need an active window, and activation takes effect only after
// events have run. A QVERIFY in this helper would merely return to the caller and let the test go
// on, so failure ends the program instead.
void MainWindowTest::ActivateWindow() {
    FForm->activateWindow();
    if (!QTest::qWaitForWindowActive(FForm.get())) qFatal("the window did not become active");
}

void MainWindowTest::init() {
    // A checksum on the clipboard takes part in choosing what a new file is hashed with.
    QGuiApplication::clipboard()->clear();
    OpenWindow();
}

void MainWindowTest::cleanup() {
    CloseWindow();
}

void MainWindowTest::startsWithTheTitleAndNoResult() {
    // The same title is expected of BuildTitle in builtProgramCarriesItsVersion; a new version or
    // build number changes both tests.
    QCOMPARE(FForm->windowTitle(),
             QStringLiteral("Vorn Checksum verifier 1.0.1 Build 7 - Tobrenn"));
    auto* combo = Child<QComboBox>("ComboBox1");
    QStringList expectedNames;
    // Names and order are both compared, which also backs the fixed row numbers the other tests
    // select by.
    for (const std::string& name : AlgorithmNames())
        expectedNames << QString::fromStdString(name);
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    QCOMPARE(names, expectedNames);
    QCOMPARE(combo->currentText(), QStringLiteral("MD2"));
    for (const char* edit : {"Edit1", "Edit2", "Edit3"})
        QVERIFY(Child<QLineEdit>(edit)->text().isEmpty());
    QVERIFY(!Child<QLabel>("Image3")->isVisible());
    // 415 is the expected box's width while no verdict shows. With the icon visible it is 379,
    // ending at 128 + 379 = 507, which leaves 12 pixels before the icon at 519.
    QCOMPARE(Child<QLineEdit>("Edit3")->width(), 415);
    QCOMPARE(FForm->DialogRuns, 0);
    QVERIFY(FForm->ErrorBoxes.empty());
}

void MainWindowTest::layout_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("bounds"); // an empty size: the label sizes itself to its text

    // The row's tag is the object name of the control, and the bounds are relative to the parent
    // named in the first column.
    QTest::newRow("GroupBox1") << "Form1" << QRect(8, 8, 555, 120);
    QTest::newRow("Label1") << "GroupBox1" << QRect(16, 24, 0, 0);
    QTest::newRow("Label2") << "GroupBox1" << QRect(16, 59, 0, 0);
    QTest::newRow("Label3") << "GroupBox1" << QRect(16, 92, 0, 0);
    QTest::newRow("Label5") << "GroupBox1" << QRect(479, 24, 0, 0);
    QTest::newRow("Image1") << "GroupBox1" << QRect(517, 14, 28, 28);
    QTest::newRow("Image2") << "GroupBox1" << QRect(519, 54, 24, 24);
    QTest::newRow("ComboBox1") << "GroupBox1" << QRect(128, 21, 337, 21);
    QTest::newRow("Edit1") << "GroupBox1" << QRect(128, 56, 379, 21);
    QTest::newRow("Edit2") << "GroupBox1" << QRect(128, 89, 417, 21);
    QTest::newRow("GroupBox2") << "Form1" << QRect(8, 142, 555, 51);
    QTest::newRow("Label4") << "GroupBox2" << QRect(16, 24, 0, 0);
    QTest::newRow("Image3") << "GroupBox2" << QRect(519, 19, 24, 24);
    QTest::newRow("Edit3") << "GroupBox2" << QRect(128, 21, 415, 21);
    // The signature line sits below the second group box, which ends at 142 + 51 = 193; the label
    // ends at 199 + 30 = 229, 8 pixels above the window's bottom edge.
    QTest::newRow("SignatureIcon") << "Form1" << QRect(16, 200, 16, 16);
    QTest::newRow("SignatureLabel") << "Form1" << QRect(36, 199, 519, 30);
}

void MainWindowTest::layout() {
    QFETCH(QString, parent);
    QFETCH(QRect, bounds);
    QCOMPARE(FForm->size(), QSize(571, 237));
    // The tag serves as the name to look up, so renaming a row makes the test look for another
    // widget.
    auto* control = Child<QWidget>(QTest::currentDataTag());
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // A rectangle of width and height 0 counts as empty, so the labels that size themselves skip
    // this branch and are checked by position and text size instead.
    if (!bounds.isEmpty()) {
        QCOMPARE(control->geometry(), bounds);
        return;
    }
    auto* label = qobject_cast<QLabel*>(control);
    QVERIFY(label);
    QCOMPARE(label->pos(), bounds.topLeft());
    QCOMPARE(label->size(), label->sizeHint());
    // Guards against text cut off at the edge, which comparing the size with the label's own hint
    // would not show if the hint were too small.
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
    QVERIFY(label->height() >= label->fontMetrics().height());
}

void MainWindowTest::textsAndTooltips() {
    QCOMPARE(Child<QGroupBox>("GroupBox1")->title(),
             QStringLiteral("Load a file to calculate the checksum"));
    QCOMPARE(Child<QGroupBox>("GroupBox2")->title(), QStringLiteral("Checksum to check"));
    const std::pair<const char*, const char*> captions[] = {{"Label1", "Algorithm:"},
                                                            {"Label2", "File path:"},
                                                            {"Label3", "Checksum:"},
                                                            {"Label4", "Checksum:"},
                                                            {"Label5", "(c) by"}};
    for (const auto& [name, caption] : captions)
        QCOMPARE(Child<QLabel>(name)->text(), QString::fromLatin1(caption));

    QCOMPARE(Child<QLabel>("Image1")->toolTip(),
             QStringLiteral("Kestrel Backup (%1)").arg(QString::fromUtf8(MakerWebAddress)));
    QCOMPARE(Child<QLabel>("Image2")->toolTip(), QStringLiteral("Browse a file"));
    // The search is recursive and also reaches widgets that live in windows of their own; the
    // comparison of window() leaves those out. Apart from the two pictures, no widget of the form
    // may have a tooltip at the start.
    for (const QWidget* widget : FForm->findChildren<QWidget*>()) {
        if (widget->window() != FForm.get() || widget->objectName() == "Image1" ||
            widget->objectName() == "Image2")
            continue;
        QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
    }

    QCOMPARE(Child<QLineEdit>("Edit3")->placeholderText(),
             QStringLiteral("Paste the published checksum"));
    // Screen readers announce the browse picture as the button it is.
    QAccessibleInterface* browse = QAccessible::queryAccessibleInterface(Child<QLabel>("Image2"));
    QVERIFY(browse != nullptr);
    QCOMPARE(browse->role(), QAccessible::Button);

    QVERIFY(!Child<QComboBox>("ComboBox1")->isEditable());
    QVERIFY(!Child<QLineEdit>("Edit1")->isReadOnly());
    // The computed checksum can be selected and copied but not edited; the path and the expected
    // checksum take typing.
    QVERIFY(Child<QLineEdit>("Edit2")->isReadOnly());
    QVERIFY(!Child<QLineEdit>("Edit3")->isReadOnly());
    // pixelSize gives -1 for a font set in points, so this also checks that the font is sized in
    // pixels, on which the fixed layout depends.
    for (const char* name : {"Label1", "ComboBox1", "Edit1", "Edit3", "GroupBox2"})
        QCOMPARE(Child<QWidget>(name)->font().pixelSize(), 11);
}

void MainWindowTest::pictures() {
    const std::pair<const char*, int> pictures[] = {{"Image1", 28}, {"Image2", 24}};
    for (const auto& [name, size] : pictures) {
        const QPixmap picture = Child<QLabel>(name)->pixmap();
        // The pictures have exactly the size of their labels in layout_data, so they are shown
        // unscaled.
        QCOMPARE(picture.size(), QSize(size, size));
        QVERIFY(picture.hasAlphaChannel());
        QCOMPARE(picture.toImage().pixelColor(0, 0).alpha(), 0); // a transparent corner
    }
    const QIcon icon = FForm->windowIcon();
    // Without a 16 by 16 picture of its own the icon would be scaled for the next line, and the
    // checks would look at a blurred copy.
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    const QPixmap small = icon.pixmap(16, 16);
    QCOMPARE(small.toImage().pixelColor(0, 0).alpha(), 0);
    // More than 0.4 of 256 pixels means at least 103 green ones, with the transparent corners
    // still counted in the total.
    QVERIFY(Colours(small).Green > 0.4);
}

void MainWindowTest::tabOrder() {
    ActivateWindow();
    QCOMPARE(QApplication::focusWidget(), Child<QWidget>("ComboBox1"));
    // The five steps close the ring: starting from the algorithm list, the last Tab leads back to
    // it. Each key goes to whichever widget has the focus, so one wrong step also spoils those
    // after it.
    for (const char* next : {"Edit1", "Image2", "Edit2", "Edit3", "ComboBox1"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
    }
}

void MainWindowTest::browsePicturePressedByKeys() {
    const QString file = WriteFile("abc.txt", "abc");
    SelectAlgorithmByKeys(MD5Row);
    auto* image2 = Child<QLabel>("Image2");
    QCOMPARE(image2->accessibleName(), QStringLiteral("Browse a file"));
    int runs = 0;
    // Return is the main key and Enter the one on the number pad; Qt reports them separately, so
    // both are pressed.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        // Each press uses up one prepared answer, so it has to be queued before the key arrives.
        FForm->DialogAnswers.push_back(file);
        QTest::keyClick(image2, key);
        QCOMPARE(FForm->DialogRuns, ++runs);
    }
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), Md5OfAbc);
    // A letter must not open the dialog: no answer is queued and the count stays at 3.
    QTest::keyClick(image2, Qt::Key_A);
    QCOMPARE(FForm->DialogRuns, runs);
}

void MainWindowTest::matchAndMismatch() {
    const QString file = WriteFile("abc.txt", "abc");
    SelectAlgorithmByKeys(2); // MD5
    ChooseFileByClick(file);
    auto* edit3 = Child<QLineEdit>("Edit3");
    auto* image3 = Child<QLabel>("Image3");
    QCOMPARE(Child<QLineEdit>("Edit1")->text(), file);
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), Md5OfAbc);
    QVERIFY(!image3->isVisible()); // nothing expected yet
    QCOMPARE(edit3->width(), 415);

    // Typed in lower case and compared in upper case: the box converts what is entered, and the
    // verdict appears without a further key.
    QTest::keyClicks(edit3, Md5OfAbc.toLower());
    QCOMPARE(edit3->text(), Md5OfAbc);
    QVERIFY(image3->isVisible());
    QCOMPARE(image3->geometry(), QRect(519, 19, 24, 24));
    QCOMPARE(edit3->geometry(), QRect(128, 21, 379, 21));
    QVERIFY(Colours(image3->pixmap()).Green > 0.3);
    QCOMPARE(image3->accessibleName(), QStringLiteral("Checksums match"));

    // MD4 and MD5 both give 32 digits, so the mismatch comes from the digits and not from the
    // length. A new choice of algorithm hashes the chosen file again but leaves the expected box
    // alone.
    SelectAlgorithmByKeys(1); // MD4: the same file again, now a mismatch
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), Md4OfAbc);
    QVERIFY(Colours(image3->pixmap()).Red > 0.3);
    QCOMPARE(image3->accessibleName(), QStringLiteral("Checksums do not match"));
    QCOMPARE(edit3->width(), 379);

    // An emptied expected box shows no icon.
    edit3->selectAll();
    QTest::keyClick(edit3, Qt::Key_Delete);
    QVERIFY(edit3->text().isEmpty());
    QVERIFY(!image3->isVisible());
    QCOMPARE(edit3->width(), 415);
}

void MainWindowTest::expectedTypedBeforeTheFile() {
    auto* image3 = Child<QLabel>("Image3");
    // The blank and the tab in front must not spoil the later match. No digest has been computed
    // yet, so there is nothing to give a verdict on.
    QTest::keyClicks(Child<QLineEdit>("Edit3"), QStringLiteral(" \t") + Md5OfAbc.toLower());
    QVERIFY(!image3->isVisible());
    SelectAlgorithmByKeys(2);
    ChooseFileByClick(WriteFile("abc.txt", "abc"));
    QVERIFY(image3->isVisible());
    QVERIFY(Colours(image3->pixmap()).Green > 0.3);
}

void MainWindowTest::lowerCaseTypedInsideTurnsUpperWithCaretAtEnd() {
    auto* edit3 = Child<QLineEdit>("Edit3");
    QTest::keyClicks(edit3, QStringLiteral("ABCD"));
    // The letter goes in between B and C. An ordinary insert would leave the caret at 3; the
    // expected 5 is the end of ABXCD.
    edit3->setCursorPosition(2);
    QTest::keyClicks(edit3, QStringLiteral("x"));
    QCOMPARE(edit3->text(), QStringLiteral("ABXCD"));
    QCOMPARE(edit3->cursorPosition(), 5);
}

void MainWindowTest::browsePictureDoesWhatAClickIntoThePathBoxDoes() {
    const QString file = WriteFile("abc.txt", "abc");
    SelectAlgorithmByKeys(2);
    FForm->DialogAnswers.push_back(file);
    QTest::mouseClick(Child<QLabel>("Image2"), Qt::LeftButton);
    QCOMPARE(FForm->DialogRuns, 1);
    QCOMPARE(Child<QLineEdit>("Edit1")->text(), file);
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), Md5OfAbc);

    // A press that ends outside the picture is no click.
    QTest::mousePress(Child<QLabel>("Image2"), Qt::LeftButton);
    // The point (100, 100) lies outside the 24 by 24 picture, so the press is abandoned and the
    // dialog count stays at 1.
    QTest::mouseRelease(Child<QLabel>("Image2"), Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(FForm->DialogRuns, 1);
}

void MainWindowTest::cancelledDialogChangesNothing() {
    const QString file = WriteFile("abc.txt", "abc");
    SelectAlgorithmByKeys(2);
    ChooseFileByClick(file);
    // An empty name stands for a cancelled dialog. ChooseFileByClick has already run it once,
    // which is why the count below is 2.
    FForm->DialogAnswers.push_back(QString());
    QTest::mouseClick(Child<QLineEdit>("Edit1"), Qt::LeftButton);
    QCOMPARE(FForm->DialogRuns, 2);
    QCOMPARE(Child<QLineEdit>("Edit1")->text(), file);
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), Md5OfAbc);
}

void MainWindowTest::handCursorOverTheClickablePicturesOnly() {
    const char* const others[] = {"Edit1", "Edit2", "Edit3", "ComboBox1", "Label1", "GroupBox1"};
    // The other controls' cursors are noted before the pointer moves, since styles and widget
    // kinds differ; the last loop checks that hovering over the pictures left them as they were.
    std::vector<Qt::CursorShape> ownCursors;
    for (const char* name : others)
        ownCursors.push_back(Child<QWidget>(name)->cursor().shape());

    auto* edit1 = Child<QWidget>("Edit1");
    for (const char* name : {"Image1", "Image2"}) {
        auto* picture = Child<QWidget>(name);
        QTest::mouseMove(picture, picture->rect().center());
        // The cursor changes when the pointer events are handled, so the test waits for it instead
        // of reading it once.
        QTRY_COMPARE(picture->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(edit1, edit1->rect().center());
        QTRY_COMPARE(picture->cursor().shape(), Qt::ArrowCursor);
    }
    for (std::size_t i = 0; i < std::size(others); ++i)
        QCOMPARE(Child<QWidget>(others[i])->cursor().shape(), ownCursors[i]);
}

void MainWindowTest::errorIsShownAndTheWindowWorksOn() {
    const QString file = WriteFile("abc.txt", "abc");
    SelectAlgorithmByKeys(2);
    ChooseFileByClick(file);
    QTest::keyClicks(Child<QLineEdit>("Edit3"), Md5OfAbc);
    // The folder gone does not exist, so opening the file fails whatever rights the test runs
    // with.
    const QString missing = FFolder->filePath(QStringLiteral("gone/missing.bin"));
    ChooseFileByClick(missing);

    QCOMPARE(FForm->ErrorBoxes.size(), std::size_t(1));
    QCOMPARE(FForm->ErrorBoxes[0].Title, QStringLiteral("gui_tests"));
    // The text joins the engine's German message with the system's English reason; the dot at the
    // end is not part of the system's text.
    QCOMPARE(FForm->ErrorBoxes[0].Text,
             QStringLiteral("Datei %1 kann nicht geöffnet werden. No such file or directory.")
                 .arg(missing));
    // The path box already shows the new name; no digest and no verdict are left.
    QCOMPARE(Child<QLineEdit>("Edit1")->text(), missing);
    QVERIFY(Child<QLineEdit>("Edit2")->text().isEmpty());
    QVERIFY(!Child<QLabel>("Image3")->isVisible());
    QCOMPARE(Child<QLineEdit>("Edit3")->width(), 415);
    // Entering the same checksum once more must give no verdict. If the digest of the earlier file
    // were still kept, the check mark would come back beside the name of a file that could not be
    // read.
    Child<QLineEdit>("Edit3")->clear();
    QTest::keyClicks(Child<QLineEdit>("Edit3"), Md5OfAbc);
    QVERIFY(!Child<QLabel>("Image3")->isVisible());

    // The window works on after the error. The expected box still holds the digest of abc, so the
    // empty file shows a mismatch, and the number of error boxes stays at 1.
    ChooseFileByClick(WriteFile("empty.bin", ""));
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    QVERIFY(Colours(Child<QLabel>("Image3")->pixmap()).Red > 0.3);
    QCOMPARE(FForm->ErrorBoxes.size(), std::size_t(1));
}

void MainWindowTest::typedPathIsTakenOnEnterOrLeavingTheBox() {
    ActivateWindow();
    SelectAlgorithmByKeys(MD5Row);
    auto* edit1 = Child<QLineEdit>("Edit1");
    auto* edit2 = Child<QLineEdit>("Edit2");
    edit1->setFocus();
    QTest::keyClicks(edit1, WriteFile("abc.txt", "abc"));
    QVERIFY(edit2->text().isEmpty()); // typing alone takes nothing
    QTest::keyClick(edit1, Qt::Key_Return);
    QCOMPARE(edit2->text(), Md5OfAbc);

    // Leaving the edited box for another control takes the name too.
    const QString empty = WriteFile("empty.bin", "");
    edit1->selectAll();
    QTest::keyClicks(edit1, empty);
    // Tab moves the focus on, and leaving the edited box confirms the name as Return did above.
    QTest::keyClick(edit1, Qt::Key_Tab);
    QCOMPARE(edit2->text(), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    // Picking another algorithm hashes the file the box names.
    SelectAlgorithmByKeys(1);
    QCOMPARE(edit2->text(), QStringLiteral("31D6CFE0D16AE931B73C59D7E0C089C0"));

    // The focus moving to the open-file dialog that a click starts takes nothing.
    FForm->ShowRealOpenDialog = true;
    edit1->setFocus();
    edit1->selectAll();
    QTest::keyClicks(edit1, FFolder->filePath(QStringLiteral("not-yet.iso")));
    // The click below does not return while the dialog is open, so its closing has to be scheduled
    // beforehand; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, this, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    QTest::mouseClick(edit1, Qt::LeftButton);
    QCOMPARE(FForm->DialogRuns, 1);
    QVERIFY(FForm->ErrorBoxes.empty());
    // Beside a name not yet confirmed, the digest of another file shows nothing.
    QVERIFY(edit2->text().isEmpty());
    QCOMPARE(FForm->DialogRuns, 1);

    // A name that cannot be opened: the error, and no digest or verdict left.
    QTest::keyClick(edit1, Qt::Key_Return);
    QCOMPARE(FForm->ErrorBoxes.size(), std::size_t(1));
    QVERIFY(edit2->text().isEmpty());
    QVERIFY(!Child<QLabel>("Image3")->isVisible());
}

void MainWindowTest::algorithmOfAnEnteredChecksumIsFound() {
    const QString file = WriteFile("abc.txt", "abc");
    ChooseFileByClick(file); // MD2, the first entry
    auto* edit3 = Child<QLineEdit>("Edit3");
    auto* image3 = Child<QLabel>("Image3");
    // The order of the entries matters: each starts from the row the one before it left selected.
    // The first is the MD2 digest of abc, the last the right SHA-256 digest, which finds its row
    // already chosen.
    const struct {
        QString Typed;
        int Row;
        QString Computed;
        bool Match;
    } entries[] = {
        // The digest on screen answers at once: no other row is read.
        {QStringLiteral("da853b0d3f88d99b30283a69e6ded6bb"), 0,
         QStringLiteral("DA853B0D3F88D99B30283A69E6DED6BB"), true},
        // None gives it: the published row of its length shows the mismatch.
        {QString(64, u'0'), SHA256Row, Sha256OfAbc, false},
        {Sha256OfAbc.toLower(), SHA256Row, Sha256OfAbc, true},
    };
    for (const auto& entry : entries) {
        edit3->selectAll();
        QTest::keyClicks(edit3, entry.Typed);
        // Typing alone does not start the search through the algorithms here; Return does.
        QTest::keyClick(edit3, Qt::Key_Return);
        QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), entry.Row);
        QCOMPARE(Child<QLineEdit>("Edit2")->text(), entry.Computed);
        QVERIFY(image3->isVisible());
        // Visibility was checked just before, so too little green means the cross and not an
        // absent icon.
        QCOMPARE(Colours(image3->pixmap()).Green > 0.3, entry.Match);
    }
}

void MainWindowTest::pastedChecksumIsSearchedAtOnce() {
    ChooseFileByClick(WriteFile("abc.txt", "abc"));
    // The start row's own digest is a match where it stands.
    QGuiApplication::clipboard()->setText(QStringLiteral("da853b0d3f88d99b30283a69e6ded6bb"));
    QTest::keySequence(Child<QLineEdit>("Edit3"), QKeySequence::Paste);
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), 0);
    QVERIFY(Colours(Child<QLabel>("Image3")->pixmap()).Green > 0.3);
    // Pasting inserts at the caret, so the first checksum has to go before the second arrives.
    Child<QLineEdit>("Edit3")->clear();
    // A whole line of a checksum file is reduced to its checksum.
    QGuiApplication::clipboard()->setText(Sha256OfAbc.toLower() + QStringLiteral("  abc.txt\n"));
    QTest::keySequence(Child<QLineEdit>("Edit3"), QKeySequence::Paste);
    QCOMPARE(Child<QLineEdit>("Edit3")->text(), Sha256OfAbc);
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), SHA256Row);
    QVERIFY(Colours(Child<QLabel>("Image3")->pixmap()).Green > 0.3);
}

void MainWindowTest::clipboardChecksumPicksTheFirstRead() {
    auto* image3 = Child<QLabel>("Image3");
    auto* edit3 = Child<QLineEdit>("Edit3");
    const QString abc = WriteFile("abc.txt", "abc");
    // Set before the file is chosen, because the clipboard is consulted when a new file comes in,
    // not when the clipboard changes.
    QGuiApplication::clipboard()->setText(Sha256OfAbc.toLower());
    ChooseFileByClick(abc);
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), SHA256Row);
    QCOMPARE(edit3->text(), Sha256OfAbc);
    // The tooltip tells where a checksum came from that the user did not type.
    QCOMPARE(edit3->toolTip(), QStringLiteral("from the clipboard"));
    QVERIFY(Colours(image3->pixmap()).Green > 0.3);

    // One that does not match claims nothing: the box the program filled is
    // given up for the next file, which is read with the row the checksum calls for.
    QGuiApplication::clipboard()->setText(QString(32, u'0'));
    ChooseFileByClick(WriteFile("other.txt", "other"));
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), MD5Row);
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), QStringLiteral("795F3202B17CB6BC3D4B771D8C6C9EAF"));
    QVERIFY(edit3->text().isEmpty());
    QVERIFY(edit3->toolTip().isEmpty());
    QVERIFY(!image3->isVisible());
}

void MainWindowTest::dropOfAFileOntoAnyControl() {
    SelectAlgorithmByKeys(MD5Row);
    const QString abc = WriteFile("abc.txt", "abc");
    const QString empty = WriteFile("empty.bin", "");
    auto* edit1 = Child<QLineEdit>("Edit1");
    auto* edit2 = Child<QLineEdit>("Edit2");
    for (const char* target : {"Label1", "ComboBox1", "Edit1", "Edit2", "Edit3", "Image3"}) {
        // Takes turns between the two files, so every drop has to change the boxes and none can
        // pass on the result of the one before. The path box starts empty, which makes abc.txt the
        // first.
        const QString file = edit1->text() == abc ? empty : abc;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        // With text offered too, a line edit could insert the path by its own drop handling; the
        // empty expected box checked at the end of the loop shows that it did not.
        data.setText(file); // as file managers offer it beside the address
        QVERIFY2(DropOn(Child<QWidget>(target), data), target);
        QTRY_COMPARE(edit1->text(), file);
        QCOMPARE(edit2->text(),
                 file == abc ? Md5OfAbc : QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
        QVERIFY(Child<QLineEdit>("Edit3")->text().isEmpty());
    }
    QCOMPARE(FForm->DialogRuns, 0);

    // Several files, or a folder, are no file drop.
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(abc), QUrl::fromLocalFile(empty)});
    QVERIFY(!DropOn(Child<QWidget>("Label1"), two));
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(FFolder->path())});
    QVERIFY(!DropOn(Child<QWidget>("Label1"), folder));
}

void MainWindowTest::dropOfTextOntoTheExpectedBox() {
    ChooseFileByClick(WriteFile("abc.txt", "abc")); // MD2
    QMimeData text;
    // Text without a file address goes to the expected box, where it is turned into upper case
    // like typed text.
    text.setText(Sha256OfAbc.toLower());
    QVERIFY(DropOn(Child<QWidget>("Edit3"), text));
    QCOMPARE(Child<QLineEdit>("Edit3")->text(), Sha256OfAbc);
    // A dropped checksum is searched for at once, as a pasted one.
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), SHA256Row);
    QVERIFY(Colours(Child<QLabel>("Image3")->pixmap()).Green > 0.3);
}

void MainWindowTest::fileOnTheCommandLineBesideItsChecksumFile() {
    WriteFile("abc.txt", "abc");
    // The star before the name is the mark for binary mode in GNU checksum lines and must not be
    // taken for part of the name.
    WriteFile("SHA256SUMS", Sha256OfAbc.toLower().toLatin1() + " *abc.txt\n");
    // Start takes the arguments as main receives them: the program's name first, then the path in
    // the file system's own bytes, hence encodeName.
    FForm->Start(
        {"VornChecksumVerifier", QFile::encodeName(FFolder->filePath("abc.txt")).toStdString()});
    // The digest comes in after Start has returned, so the test waits for it before it looks at
    // the other boxes.
    QTRY_COMPARE(Child<QLineEdit>("Edit2")->text(), Sha256OfAbc);
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentIndex(), SHA256Row);
    QCOMPARE(Child<QLineEdit>("Edit3")->text(), Sha256OfAbc);
    QCOMPARE(Child<QLineEdit>("Edit3")->toolTip(), QStringLiteral("from SHA256SUMS"));
    QVERIFY(Colours(Child<QLabel>("Image3")->pixmap()).Green > 0.3);
}

// The link under the signature line opens the view of the checksum file
// beside the chosen file, which marks that file, or says that it is not listed.
void MainWindowTest::checksumFileLinkOpensTheView() {
    // The list names abc.txt and gone.txt. other.txt exists but is not listed, and gone.txt is
    // listed but does not exist, which gives one verified and one not here in both rounds.
    WriteFile("abc.txt", "abc");
    WriteFile("other.txt", "abd");
    WriteFile("SHA256SUMS", Sha256OfAbc.toLatin1() + "  abc.txt\n" + Sha256OfAbc.toLatin1() +
                                "  gone.txt\n");
    auto* link = Child<QLabel>("CheckLink");
    QVERIFY(link->isHidden());
    for (const char* chosen : {"abc.txt", "other.txt"}) {
        ChooseFileByClick(FFolder->filePath(QString::fromLatin1(chosen)));
        QTRY_VERIFY(!Child<QLineEdit>("Edit2")->text().isEmpty());
        QVERIFY(link->isVisible());
        QVERIFY(link->text().contains(QStringLiteral("SHA256SUMS lists 2 files: check them")));
        // The link adds 22 pixels to the window's height of 237, making 259. It ends at 233 + 18 =
        // 251 and so keeps the 8 pixels of space below it.
        QCOMPARE(FForm->height(), 237 + 22);
        QCOMPARE(link->geometry(), QRect(16, 233, 539, 18));
        // The signal is sent directly, since the place of the link inside the label's text depends
        // on the font.
        emit link->linkActivated(QStringLiteral("check"));
        auto* view = FForm->findChild<TChecksumFileView*>();
        QVERIFY(view);
        QTRY_VERIFY(!view->Running());
        const auto& rows = view->Rows().Rows();
        QCOMPARE(rows.size(), std::size_t{2});
        // Converted to std::string because comparing two char pointers with == would compare
        // addresses, not names.
        QCOMPARE(rows[0].Marked, std::string(chosen) == "abc.txt");
        const QString verdict = view->findChild<QLabel*>(QStringLiteral("Verdict"))->text();
        QVERIFY2(verdict.startsWith(QStringLiteral("Passed: 1 file verified, 1 not here.")),
                 qPrintable(verdict));
        QCOMPARE(verdict.contains(QStringLiteral("other.txt is not listed in SHA256SUMS.")),
                 std::string(chosen) == "other.txt");
        view->close();
        // Waits until the closed view has been deleted; otherwise findChild in the second round
        // could return the old one.
        QTRY_VERIFY(!FForm->findChild<TChecksumFileView*>());
    }
    // A file with no checksum file beside it takes the link away.
    QTemporaryDir alone;
    const QString lone = alone.filePath(QStringLiteral("lone"));
    QFile(lone).open(QIODevice::WriteOnly);
    ChooseFileByClick(lone);
    QTRY_VERIFY(link->isHidden());
    QCOMPARE(FForm->height(), 237);
}

void MainWindowTest::disagreeingChecksumFilesBesideTheFile() {
    WriteFile("abc.txt", "abc");
    // 128 digits have the right length for SHA-512 but are not the digest of abc, while the MD5
    // file beside it is correct. The mismatch must win: one matching file may not hide another
    // that contradicts it.
    WriteFile("SHA512SUMS", QByteArray(128, 'a') + "  abc.txt\n");
    WriteFile("abc.txt.md5", Md5OfAbc.toLatin1() + "  abc.txt\n");
    FForm->Start(
        {"VornChecksumVerifier", QFile::encodeName(FFolder->filePath("abc.txt")).toStdString()});
    auto* image3 = Child<QLabel>("Image3");
    QTRY_VERIFY(image3->isVisible());
    QCOMPARE(Child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("SHA512"));
    QVERIFY(Colours(image3->pixmap()).Red > 0.3);
    QCOMPARE(image3->toolTip(), QStringLiteral("SHA512SUMS and abc.txt.md5 disagree: SHA512SUMS "
                                               "does not match this file"));
}

void MainWindowTest::signatureLine_data() {
    // The verdict travels through the table as an int and is cast back to the enumeration in
    // signatureLine.
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offersTrust");
    QTest::newRow("unsigned") << static_cast<int>(TSignatureVerdict::NoSignature)
                              << "Not signed: the check mark shows the download is complete, "
                                 "not who made it"
                              << false;
    QTest::newRow("changed") << static_cast<int>(TSignatureVerdict::Bad)
                             << "SHA256SUMS was changed after it was signed: do not trust its "
                                "checksum"
                             << false;
    QTest::newRow("unknown key") << static_cast<int>(TSignatureVerdict::UnknownKey)
                                 << "Signed by key 0123 4567 89AB CDEF, which this computer does "
                                    "not have: add the publisher's key to check it"
                                 << true;
}

void MainWindowTest::signatureLine() {
    QFETCH(int, verdict);
    QFETCH(QString, text);
    QFETCH(bool, offersTrust);
    const bool bad = verdict == static_cast<int>(TSignatureVerdict::Bad);
    // The window that init opened uses the default signature checks. It is replaced by one whose
    // checks are given here, so the result depends neither on installed tools nor on keys.
    CloseWindow();
    OpenWindow({[verdict](const std::string&, std::string contents) {
                    TCheckedChecksumFile checked;
                    // The contents go back unchanged, so the window still finds the checksum in
                    // them, whatever the verdict on the signature.
                    checked.Contents = std::move(contents);
                    checked.Signature.Verdict = static_cast<TSignatureVerdict>(verdict);
                    // Sixteen digits, which the line for an unknown key shows in groups of four:
                    // 0123 4567 89AB CDEF.
                    checked.Signature.Fingerprint = "0123456789ABCDEF";
                    return checked;
                },
                [](const std::string&, TReadWatch&) { return TSignatureOutcome{}; },
                {}, // the file's own signature with a read of its own
                // Never written: the key file dialog stands in as cancelled.
                "/nonexistent/keys"});
    WriteFile("SHA256SUMS", Sha256OfAbc.toLatin1() + "  abc.txt\n");
    ChooseFileByClick(WriteFile("abc.txt", "abc"));
    auto* line = Child<QLabel>("SignatureLabel");
    auto* icon = Child<QLabel>("SignatureIcon");
    auto* image3 = Child<QLabel>("Image3");
    // The label shows HTML, so the message has to be escaped before it is compared. A changed file
    // is the one case whose text is wrapped in red.
    const QString shown = bad ? QStringLiteral("<span style=\"color:#c00000\">%1</span>")
                                    .arg(text.toHtmlEscaped())
                              : text.toHtmlEscaped();
    QCOMPARE(line->text(),
             shown + (offersTrust ? QStringLiteral(" <a href=\"trust\">Trust a key file\u2026</a>")
                                  : QString()));
    QVERIFY(icon->isVisible());
    QCOMPARE(Colours(icon->pixmap()).Red > 0.3, bad);
    // The digest matches; only a changed checksum file turns it into the cross.
    QCOMPARE(Colours(image3->pixmap()).Red > 0.3, bad);
    QCOMPARE(image3->toolTip(), bad ? text : QString());
    if (offersTrust) {
        // The key file dialog counts its run and acts as cancelled, and cancelling must not bring
        // up an error.
        emit line->linkActivated(QStringLiteral("trust"));
        QCOMPARE(FForm->KeyFileDialogRuns, 1);
        QVERIFY(FForm->ErrorBoxes.empty());
    }
    // A checksum the user types is not the signed file's.
    QTest::keyClick(Child<QLineEdit>("Edit3"), Qt::Key_Backspace);
    QVERIFY(line->text().isEmpty());
    QVERIFY(!icon->isVisible());
}

void MainWindowTest::fileNamedOnTheCommandLine() {
    WriteFile("abc.txt", "abc");
    const QString started = QDir::currentPath();
    // A relative name counts from the folder the program was started in. The old folder is
    // restored as soon as Start returns, before the digest is there, so the full path must be
    // worked out within Start. The folder belongs to the whole process, and leaving it changed
    // would affect later tests.
    QDir::setCurrent(FFolder->path());
    FForm->Start({"VornChecksumVerifier", "abc.txt"});
    QDir::setCurrent(started);
    QTRY_COMPARE(Child<QLineEdit>("Edit2")->text(),
                 QStringLiteral("DA853B0D3F88D99B30283A69E6DED6BB"));
    QCOMPARE(Child<QLineEdit>("Edit1")->text(), FFolder->filePath(QStringLiteral("abc.txt")));

    // Without one nothing is hashed.
    CloseWindow();
    OpenWindow();
    FForm->Start({"VornChecksumVerifier"});
    // That nothing happens cannot be waited for as a condition, so a read started by mistake gets
    // 50 ms to show itself.
    QTest::qWait(50);
    QVERIFY(Child<QLineEdit>("Edit1")->text().isEmpty());
    QVERIFY(Child<QLineEdit>("Edit2")->text().isEmpty());
    QCOMPARE(FForm->DialogRuns, 0);
}

void MainWindowTest::realErrorBox() {
    FForm->ShowRealErrorBox = true;
    SelectAlgorithmByKeys(2);
    QString seenTitle;
    QString seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons seenButtons;
    bool seenModal = false;
    // The click that leads to the error does not return while the box is open. The timer is
    // therefore set first and fires inside the box's event loop, where the values are copied out,
    // because the box is gone once the click returns.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a box the copied values stay at their defaults, and the comparisons after the
        // click fail.
        if (!box) return;
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        seenButtons = box->standardButtons();
        seenModal = box->isModal();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    ChooseFileByClick(QStringLiteral("/nonexistent-folder/file"));
    QCOMPARE(seenTitle, QStringLiteral("gui_tests"));
    // The error is recorded even when the real box is shown, so both texts can be compared.
    QCOMPARE(seenText, FForm->ErrorBoxes.at(0).Text);
    QCOMPARE(seenIcon, QMessageBox::Critical);
    QCOMPARE(seenButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(seenModal);
    QVERIFY(!QApplication::activeModalWidget());
}

void MainWindowTest::realOpenDialog() {
    FForm->ShowRealOpenDialog = true;
    SelectAlgorithmByKeys(2);
    const QString file = WriteFile("abc.txt", "abc");
    const QString missing = FFolder->filePath(QStringLiteral("not-there.iso"));
    // Fills the dialog's name box and confirms it with Enter; a dialog that
    // does not close on that is cancelled, so the test cannot hang.
    struct TRun {
        QString Folder;
        // Starts with a mode other than the expected AnyFile, so a dialog that never came up
        // cannot pass the check.
        QFileDialog::FileMode Mode = QFileDialog::ExistingFile;
        QString NameBoxBefore;
    } run;
    // The name is captured by value because the timer fires after this function has returned; run
    // outlives the timer and is captured by reference. Call it before the click that opens the
    // dialog.
    auto answerWith = [&](const QString& name) {
        QTimer::singleShot(0, this, [&, name] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            run.Folder = dialog->directory().absolutePath();
            run.Mode = dialog->fileMode();
            // fileNameEdit is the object name inside Qt's own file dialog. A native dialog has no
            // such child, so the name box would stay untouched and the dialog be cancelled below.
            if (auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                run.NameBoxBefore = nameBox->text();
                nameBox->setText(name);
                QTest::keyClick(nameBox, Qt::Key_Return);
            }
            if (dialog->isVisible()) dialog->reject();
        });
    };

    // Before any file, the dialog opens where downloads land.
    const QString downloads = FFolder->filePath(QStringLiteral("Downloads"));
    QVERIFY(QDir().mkpath(downloads));
    WriteFile("user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + downloads.toUtf8() + "\"\n");
    // The old value is kept to be restored after the click. qgetenv gives a null array for a
    // variable that was not set, as opposed to an empty one, so the two cases can be put back
    // differently.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", FFolder->path().toUtf8());
    answerWith(file);
    // Returns only after the dialog has closed, so the environment may be restored right behind
    // it.
    QTest::mouseClick(Child<QLineEdit>("Edit1"), Qt::LeftButton);
    if (configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);
    QCOMPARE(run.Folder, downloads);
    // AnyFile lets the dialog return a name that does not exist, which the second half of the test
    // needs.
    QCOMPARE(run.Mode, QFileDialog::AnyFile);
    QCOMPARE(run.NameBoxBefore, QString());
    QCOMPARE(Child<QLineEdit>("Edit1")->text(), file);
    QCOMPARE(Child<QLineEdit>("Edit2")->text(), Md5OfAbc);
    QVERIFY(!QApplication::activeModalWidget());

    // The next dialog opens in the file's folder with an empty name box, and
    // takes a name that does not exist, which then cannot be opened.
    answerWith(missing);
    QTest::mouseClick(Child<QLineEdit>("Edit1"), Qt::LeftButton);
    QCOMPARE(run.Folder, FFolder->path());
    QCOMPARE(run.NameBoxBefore, QString());
    QCOMPARE(Child<QLineEdit>("Edit1")->text(), missing);
    QCOMPARE(FForm->ErrorBoxes.size(), std::size_t(1));
    // Only the start is compared; the reason after the name is the system's text.
    QVERIFY(FForm->ErrorBoxes[0].Text.startsWith(QStringLiteral("Datei %1 ").arg(missing)));
}

void MainWindowTest::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    // In these rows a message ending in a character up to the dot (0x2E), such as a blank, ! or -,
    // stays as it is, and one ending in a later character gets a dot.
    QTest::newRow("plain") << "Stream-Lesefehler"
                           << "Stream-Lesefehler.";
    QTest::newRow("ends in dot") << "Hash must be initialized."
                                 << "Hash must be initialized.";
    QTest::newRow("ends in blank") << "trailing "
                                   << "trailing ";
    QTest::newRow("ends in !") << "Stop!"
                               << "Stop!";
    // The minus (0x2D) and the slash (0x2F) are the dot's neighbours in ASCII and so mark both
    // sides of the limit.
    QTest::newRow("ends in -") << "a-"
                               << "a-";
    QTest::newRow("ends in /") << "a/"
                               << "a/.";
    QTest::newRow("ends in digit") << "code 7"
                                   << "code 7.";
    QTest::newRow("ends in umlaut")
        << QString::fromUtf8("geöffnet ö") << QString::fromUtf8("geöffnet ö.");
    QTest::newRow("empty") << ""
                           << "";
}

void MainWindowTest::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(ErrorBoxText(message), text);
}

void MainWindowTest::applicationTitle_data() {
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<QString>("title");
    // The rule these rows follow: drop the folder, cut at the first dot, keep the first letter and
    // turn the rest into lower case.
    QTest::newRow("program") << "/usr/bin/VornChecksumVerifier"
                             << "Vornchecksumverifier";
    // Cut at the first dot and not at the last: My.Tool.exe gives My, not My.Tool.
    QTest::newRow("dots") << "/opt/My.Tool.exe"
                          << "My";
    // The folder has to be dropped before the cut, or the dot in v1.2 would end the name.
    QTest::newRow("folder with dot") << "/opt/v1.2/TOOL"
                                     << "Tool";
    QTest::newRow("first letter kept") << "tOOL_x"
                                       << "tool_x";
    QTest::newRow("dot first") << "/x/.hidden"
                               << "";
}

void MainWindowTest::applicationTitle() {
    QFETCH(QString, programFile);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(programFile), title);
}

void MainWindowTest::anchorsWhenTheWindowWidens() {
    const int wider = 400;
    // The height stays the same, so a change in a vertical position would be a fault of the
    // layout.
    FForm->resize(571 + wider, 237);
    QCOMPARE(Child<QWidget>("GroupBox1")->geometry(), QRect(8, 8, 555 + wider, 120));
    QCOMPARE(Child<QWidget>("GroupBox2")->geometry(), QRect(8, 142, 555 + wider, 51));
    // Anchored left and right: stretches.
    QCOMPARE(Child<QWidget>("ComboBox1")->geometry(), QRect(128, 21, 337 + wider, 21));
    QCOMPARE(Child<QWidget>("Edit1")->geometry(), QRect(128, 56, 379 + wider, 21));
    QCOMPARE(Child<QWidget>("Edit2")->geometry(), QRect(128, 89, 417 + wider, 21));
    // Anchored right: moves with the right edge.
    QCOMPARE(Child<QWidget>("Image1")->geometry(), QRect(517 + wider, 14, 28, 28));
    QCOMPARE(Child<QWidget>("Label5")->pos(), QPoint(479 + wider, 24));
    // The expected box is the exception among the edits: it moves right as a whole and keeps its
    // width.
    QCOMPARE(Child<QWidget>("Edit3")->geometry(), QRect(128 + wider, 21, 415, 21));
    QCOMPARE(Child<QWidget>("Image2")->geometry(), QRect(519 + wider, 54, 24, 24));
    // Anchored left: stays.
    QCOMPARE(Child<QWidget>("Label4")->pos(), QPoint(16, 24));

    // The width switch keeps Edit3's left edge, and the anchor follows it.
    SelectAlgorithmByKeys(2);
    ChooseFileByClick(WriteFile("abc.txt", "abc"));
    QTest::keyClicks(Child<QLineEdit>("Edit3"), Md5OfAbc);
    // 128 + 400 = 528 stays the left edge; the 36 pixels for the icon are taken from the right
    // side.
    QCOMPARE(Child<QWidget>("Edit3")->geometry(), QRect(128 + wider, 21, 379, 21));
    QCOMPARE(Child<QWidget>("Image3")->geometry(), QRect(519 + wider, 19, 24, 24));
    // Going back with the icon visible shows that the anchors work from the current width of 379
    // and do not bring back the 415 from the start.
    FForm->resize(571, 237);
    QCOMPARE(Child<QWidget>("Edit3")->geometry(), QRect(128, 21, 379, 21));
    QCOMPARE(Child<QWidget>("Edit1")->geometry(), QRect(128, 56, 379, 21));
    QCOMPARE(Child<QWidget>("Image1")->geometry(), QRect(517, 14, 28, 28));

    // The design size is the smallest.
    FForm->resize(300, 100);
    QCOMPARE(FForm->size(), QSize(571, 237));
}

void MainWindowTest::logoStartsTheBrowserWithTheAddress() {
    TTemporaryDesktop desktop;
    desktop.WriteBrowser("bin/stand-in-browser", "arguments");
    // The lookup goes in two steps: this list names the desktop entry for text/html, and the
    // entry's Exec line names the program to start.
    desktop.WriteFile("config/mimeapps.list",
                      "[Default Applications]\ntext/html=stand-in.desktop\n");
    desktop.WriteFile("data/applications/stand-in.desktop",
                      "[Desktop Entry]\nType=Application\nName=Stand-in\n"
                      "Exec=stand-in-browser --new-window %u\n");
    // Another user's link under the name, pointing at a file of ours.
    desktop.WriteFile("victim", "keep me");
    // The link stands where a helper page of this name would be written. Writing through it would
    // change victim, and replacing it would leave no link; both are checked after the click.
    const std::filesystem::path planted = desktop.TempFolder() / "htmpl.htm";
    std::filesystem::create_symlink(desktop.Root() / "victim", planted);

    QTest::mouseClick(Child<QLabel>("Image1"), Qt::LeftButton);
    // The browser is a separate process, so its record of the arguments has to be waited for; no
    // value means that it did not come in time.
    const std::optional<std::vector<std::string>> arguments =
        WaitForLines(desktop.Root() / "arguments");
    QVERIFY(arguments);
    // The address is the whole argument list: the --new-window from the Exec line is not passed
    // on.
    QCOMPARE(*arguments, std::vector<std::string>{MakerWebAddress});

    QVERIFY(std::filesystem::is_symlink(planted));
    QFile victim(QString::fromStdString((desktop.Root() / "victim").string()));
    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), QByteArray("keep me"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(desktop.TempFolder()))
        ++entries;
    QCOMPARE(entries, 1); // only the planted link
    QVERIFY(FForm->ErrorBoxes.empty());
}

void MainWindowTest::logoWithoutBrowserDoesNothing() {
    // This desktop gets no browser and no entry, so the lookup finds nothing. The click must then
    // stay quiet and leave no temporary file.
    TTemporaryDesktop desktop;
    QTest::mouseClick(Child<QLabel>("Image1"), Qt::LeftButton);
    QVERIFY(FForm->ErrorBoxes.empty());
    QVERIFY(std::filesystem::is_empty(desktop.TempFolder()));
}

void MainWindowTest::builtProgramCarriesItsVersion() {
    // The path of the finished program comes from the build, so the version is read from that file
    // and not from the test program.
    const std::string program = VORN_PROGRAM_FILE;
    QCOMPARE(GetVersionValue(program, "ProductVersion"), std::string("1.0.1"));
    QCOMPARE(GetVersionValue(program, "ProductBuild"), std::string("7"));
    QCOMPARE(GetVersionValue(program, "ProductName"), std::string(ProductTitle));
    QCOMPARE(GetVersionValue(program, "LegalCopyright"),
             std::string("Copyright (C) 2026 ") + AuthorName);
    QCOMPARE(BuildTitle(true, true, program),
             std::string("Vorn Checksum verifier 1.0.1 Build 7 - Tobrenn"));
}

void MainWindowTest::filesWhoseSizeReadsZero_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error"); // empty when the digest of the bytes is expected
    // The system's files tell a size of 0 and hold bytes; one that cannot be
    // read from its start to its end is refused.
    QTest::newRow("hostname") << "/proc/sys/kernel/hostname"
                              << "";
    QTest::newRow("ostype") << "/proc/sys/kernel/ostype"
                            << "";
    // An empty name stands for a file that the test makes in its own folder, since the rows are
    // filled in before the test runs.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("cpuinfo") << "/proc/cpuinfo"
                             << "Datei /proc/cpuinfo kann nicht geöffnet werden. Invalid argument.";
}

void MainWindowTest::filesWhoseSizeReadsZero() {
    QFETCH(QString, file);
    QFETCH(QString, error);
    if (file.isEmpty()) file = WriteFile("empty.bin", "");
    // Makes sure the row really covers the case: a file that told its true size would pass without
    // testing anything.
    QCOMPARE(QFileInfo(file).size(), 0);
    QFile contents(file);
    QVERIFY(contents.open(QIODevice::ReadOnly));
    // The contents differ from machine to machine, so the expected digest is worked out from the
    // bytes read here, with catalog row 0, the one a new window starts on.
    const std::string bytes = contents.readAll().toStdString();
    ChooseFileByClick(file); // MD2
    if (error.isEmpty()) {
        QVERIFY(FForm->ErrorBoxes.empty());
        QCOMPARE(Child<QLineEdit>("Edit2")->text(),
                 QString::fromStdString(
                     HashAlgorithms[0].Class->CalcBinary(bytes, &TFormat_HEX::ClassRef)));
    } else {
        QCOMPARE(FForm->ErrorBoxes.size(), std::size_t(1));
        QCOMPARE(FForm->ErrorBoxes[0].Text, error);
        QVERIFY(Child<QLineEdit>("Edit2")->text().isEmpty());
    }
}

void MainWindowTest::aNameThatIsNoUtf8_data() {
    QTest::addColumn<QString>("way");
    for (const char* way : {"command line", "drop", "dialog", "enter in the path box"})
        QTest::newRow(way) << way;
}

void MainWindowTest::aNameThatIsNoUtf8() {
    QFETCH(QString, way);
    // The bytes 0xFF and 0xFE are no UTF-8: both names read alike.
    const std::string folder = QFile::encodeName(FFolder->path()).toStdString();
    // The escape ends before the n, which is no hex digit. Both names turn into the same readable
    // text, with U+FFFD in place of the odd byte, so only the bytes tell the files apart.
    const std::string name = folder + "/bad\xffname";
    const std::string twin = folder + "/bad\xfename";
    // Qt's temporary folder cannot remove what it cannot name.
    struct TRemover {
        std::vector<std::string> Names;
        ~TRemover() {
            for (const std::string& name : Names)
                std::filesystem::remove(name);
        }
    } remover{{name, twin}};
    std::ofstream(name) << "x";
    // The dialog gives the readable name only, which the window finds in
    // its folder as long as no other name there reads alike.
    if (way != "dialog") std::ofstream(twin) << "y";

    if (way == "command line") {
        FForm->Start({"VornChecksumVerifier", name});
    } else if (way == "drop") {
        QMimeData data;
        // The odd byte travels as %FF in the address; the slashes are left out of the encoding so
        // that the path keeps its folders.
        data.setUrls({QUrl::fromEncoded("file://" +
                                        QByteArray::fromStdString(name).toPercentEncoding("/"))});
        QVERIFY(DropOn(Child<QWidget>("Edit3"), data));
    } else if (way == "dialog") {
        ChooseFileByClick(FFolder->filePath(QStringLiteral("bad\uFFFDname")));
    } else {
        // The name shown and confirmed again stays the one chosen.
        FForm->OpenFile(name);
        Child<QLineEdit>("Edit1")->setFocus();
        QTest::keyClick(Child<QLineEdit>("Edit1"), Qt::Key_Return);
    }
    const QString md2OfX =
        QString::fromStdString(HashAlgorithms[0].Class->CalcBinary("x", &TFormat_HEX::ClassRef));
    // Wants the digest of x; that of y would mean that the twin was read.
    QTRY_COMPARE(Child<QLineEdit>("Edit2")->text(), md2OfX);
    QCOMPARE(Child<QLineEdit>("Edit1")->text(), FFolder->filePath(QStringLiteral("bad\uFFFDname")));
    QVERIFY(FForm->ErrorBoxes.empty());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
