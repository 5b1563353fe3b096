// The checksum-file view on the offscreen platform: its table, filter,
// sorting, copies, Cancel, and the files outside the folder read only when
// the user agrees.
#include "ChecksumFileView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

// The right digest for the contents abc. The tests also list it for a file holding abd, which
// makes that one a mismatch.
const std::string Sha256OfAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// The view with its question answered by the test.
class TStandInView final : public TChecksumFileView {
public:
    using TChecksumFileView::TChecksumFileView;
    // Refusal is the default, so a test has to set this before a click may read files outside the
    // folder.
    bool Agree = false;
    QString Question;

protected:
    // Takes the place of a modal question, which would block the test, and keeps its wording for
    // later checks.
    bool ConfirmReadingElsewhere(const QString& question) override {
        Question = question;
        return Agree;
    }
};

} // namespace

class ChecksumFileViewTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function, so every test starts with a new folder holding
    // the same three files.
    void init();
    void tableSummaryFilterSortAndCopies();
    void cancelInTheMiddle();
    void filesElsewhereAreReadOnlyWhenTheUserAgrees();

private:
    // A file of the test's folder with these contents; its path.
    std::string Write(const std::string& name, const std::string& contents) {
        // The name may contain a subfolder, but that folder must exist already, since opening a
        // stream does not create it.
        const std::string path =
            (std::filesystem::path(FFolder->path().toStdString()) / name).string();
        // The temporary stream is closed at the end of this statement, so the contents are on disk
        // before the path is handed out.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    template <typename T> static T* Child(QWidget& view, const char* name) {
        // A missing widget ends the program here, so callers may use the result without a null
        // check.
        T* child = view.findChild<T*>(QString::fromLatin1(name));
        if (!child) qFatal("no component %s", name);
        return child;
    }

    std::unique_ptr<QTemporaryDir> FFolder;
};

void ChecksumFileViewTest::init() {
    FFolder = std::make_unique<QTemporaryDir>();
    Write("a", "abc");
    Write("b", "abc");
    Write("changed", "abd");
}

void ChecksumFileViewTest::tableSummaryFilterSortAndCopies() {
    // The list is deliberately unsorted, b before a, and holds one line of each kind: two good
    // files, a changed one, a missing one and a line that is no checksum line.
    const std::string sums =
        Write("SHA256SUMS", Sha256OfAbc + "  b\n" + Sha256OfAbc + "  a\n" + Sha256OfAbc +
                                "  changed\n" + Sha256OfAbc + "  gone\nnonsense\n");
    TStandInView view(sums, Write("a", "abc"));
    view.show();
    QTRY_VERIFY(!view.Running());
    QCOMPARE(Child<QLabel>(view, "Summary")->text(),
             QStringLiteral("2 verified · 1 mismatch · 1 not here · 0 unreadable · 1 improperly "
                            "formatted line"));
    auto* verdict = Child<QLabel>(view, "Verdict");
    QVERIFY(verdict->text().startsWith(QStringLiteral("FAILED")));
    QVERIFY(verdict->font().bold());
    QCOMPARE(verdict->palette().color(QPalette::WindowText), QColor(0xc0, 0x10, 0x10));
    auto* progress = Child<QProgressBar>(view, "Progress");
    QCOMPARE(progress->value(), progress->maximum());
    auto* table = Child<QTableView>(view, "Rows");
    QAbstractItemModel* model = table->model();
    // The malformed line counts in the summary but gets no row.
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("b"));
    QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("verified"));
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("3"));
    QVERIFY(model->index(1, 0).data(Qt::FontRole).value<QFont>().bold()); // the marked file

    // Sorting gives a, b, changed, gone. The model is the one the table shows, so row numbers from
    // here on follow the sorted and filtered order.
    table->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("a"));
    QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("gone"));
    // Hiding a and b moves changed up to row 0, the row selected for the copy below.
    Child<QCheckBox>(view, "HideVerified")->setChecked(true);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("changed"));
    QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("MISMATCH"));

    table->selectRow(0);
    Child<QPushButton>(view, "CopyChecksums")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral(
                 "expected BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\n"
                 "computed A52D159F262B2C6DDB724A61840BEFC36EB30C88877A4030B65CBE86298449C9"));
    Child<QPushButton>(view, "CopyReport")->click();
    const QString report = QGuiApplication::clipboard()->text();
    QVERIFY2(report.contains(QStringLiteral("\tchanged\tSHA256\tMISMATCH")), qPrintable(report));
    QVERIFY2(report.contains(Child<QLabel>(view, "Verdict")->text()), qPrintable(report));
}

void ChecksumFileViewTest::cancelInTheMiddle() {
    // Far too large to read before the cancel: sparse, it takes no room.
    const std::string large = Write("large", "");
    std::filesystem::resize_file(large, std::uintmax_t{1} << 40);
    TStandInView view(Write("SHA256SUMS", Sha256OfAbc + "  a\n" + Sha256OfAbc + "  large\n"), "");
    view.show();
    auto* table = Child<QTableView>(view, "Rows");
    // Waits until the large file is actually being read; an earlier click would cancel before the
    // middle.
    QTRY_VERIFY(
        table->model()->rowCount() == 2 &&
        table->model()->index(1, 3).data().toString().startsWith(QStringLiteral("checking")));
    Child<QPushButton>(view, "Cancel")->click();
    QTRY_VERIFY(!view.Running());
    QVERIFY(!Child<QPushButton>(view, "Cancel")->isEnabled());
    QVERIFY(Child<QLabel>(view, "Verdict")->text().startsWith(QStringLiteral("Cancelled")));
    auto* progress = Child<QProgressBar>(view, "Progress");
    QVERIFY(progress->value() < progress->maximum()); // not full: the large file was not read
}

void ChecksumFileViewTest::filesElsewhereAreReadOnlyWhenTheUserAgrees() {
    // The checksum file goes into the subfolder release, so this file lies one level above the
    // folder being checked.
    const std::string outside =
        (std::filesystem::path(FFolder->path().toStdString()) / "outside").string();
    std::ofstream(outside) << "abc";
    std::filesystem::create_directory(std::filesystem::path(FFolder->path().toStdString()) /
                                      "release");
    // One file is named twice, by a relative and by an absolute path; both lines count, hence 2
    // files in the button's text.
    const std::string sums = Write("release/SHA256SUMS", Sha256OfAbc + "  ../outside\n" +
                                                             Sha256OfAbc + "  " + outside + "\n");
    TStandInView view(sums, "");
    view.show();
    QTRY_VERIFY(!view.Running());
    auto* check = Child<QPushButton>(view, "CheckElsewhere");
    QVERIFY(check->isVisible());
    QCOMPARE(check->text(), QStringLiteral("Check 2 files outside the folder…"));
    // Files left unread must keep the verdict from saying Passed.
    QVERIFY(!Child<QLabel>(view, "Verdict")->text().startsWith(QStringLiteral("Passed")));
    // Agree is still false: the question is asked and names the file, but no reading starts.
    check->click(); // refused
    QVERIFY(view.Question.contains(QStringLiteral("../outside")));
    QVERIFY(!view.Running());
    view.Agree = true;
    check->click();
    QTRY_VERIFY(!view.Running());
    QCOMPARE(Child<QLabel>(view, "Summary")->text(),
             QStringLiteral("2 verified · 0 mismatches · 0 not here · 0 unreadable"));
    // With nothing left to ask about, the button goes away.
    QVERIFY(check->isHidden());
}

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QTEST_MAIN(ChecksumFileViewTest)
#include "ChecksumFileViewTest.moc"
