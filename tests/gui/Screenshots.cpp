// Writes screenshots of the real window for review, as PNG files: at start,
// after a match, after a mismatch, after an error (and the error box itself),
// widened as when maximised, the link to the checksum file beside a file,
// the view of that checksum file, and the signature lines of a checksum file
// beside the file: signed, signed by an unknown key, and changed.
#include "ChecksumFileView.h"
#include "StandInForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

bool Save(const QPixmap& picture, const QDir& folder, const char* name) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argc > 1 ? argv[1] : "screenshots"));
    QTemporaryDir files;
    // mkpath(".") creates the target folder itself with any missing parents, and succeeds if it is
    // already there.
    if (!folder.mkpath(QStringLiteral(".")) || !files.isValid()) return 1;
    const QString file = files.filePath(QStringLiteral("abc.txt"));
    QFile abc(file);
    if (!abc.open(QIODevice::WriteOnly) || abc.write("abc") != 3) return 1;
    // Closing writes out the three bytes, which may still be in the buffer of QFile, before the
    // form reads the file.
    abc.close();

    TStandInForm form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    auto* combo = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* edit1 = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* edit3 = form.findChild<QLineEdit*>(QStringLiteral("Edit3"));
    // Later results are joined with &=, which evaluates its right side even when saved is already
    // false, so one failure does not skip the remaining pictures.
    bool saved = Save(form.grab(), folder, "start.png");

    // MD5 of "abc", picked, chosen and typed as a user would.
    QTest::keyClick(combo, Qt::Key_Down);
    // The second Down leads from row 1 to row 2, MD5.
    QTest::keyClick(combo, Qt::Key_Down);
    // The answer must be queued before the click, which asks for a file at once and gets this path
    // in place of a user's choice.
    form.DialogAnswers.push_back(file);
    QTest::mouseClick(edit1, Qt::LeftButton);
    QTest::mouseClick(edit3, Qt::LeftButton);
    QTest::keyClicks(edit3, QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    saved &= Save(form.grab(), folder, "match.png");

    // With the old text selected, typing replaces it; otherwise the new digits would be added to
    // the 32 already there.
    edit3->selectAll();
    QTest::keyClicks(edit3, QStringLiteral("0123456789abcdef0123456789abcdef"));
    saved &= Save(form.grab(), folder, "mismatch.png");

    form.ShowRealErrorBox = true;
    // The click below does not return while the error box is open, so the picture and the click on
    // Ok are arranged beforehand. The timer fires in the box's own event loop, when the box is the
    // active modal widget.
    QTimer::singleShot(0, &form, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            saved &= Save(box->grab(), folder, "error-box.png");
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }
    });
    // The folder "missing" was not created, so opening this path fails and brings up the error.
    form.DialogAnswers.push_back(files.filePath(QStringLiteral("missing/file.iso")));
    QTest::mouseClick(edit1, Qt::LeftButton);
    saved &= Save(form.grab(), folder, "error.png");

    form.resize(form.width() + 200, form.height());
    saved &= Save(form.grab(), folder, "widened.png");
    // Back to the former width, so the pictures that follow are not widened too.
    form.resize(form.width() - 200, form.height());

    // A release folder: two images, one of them changed, and one missing.
    QTemporaryDir release;
    const QByteArray sha256OfAbc =
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // The list gives the same digest four times. It is right for image.iso with "abc" and wrong
    // for netinst.iso with "abd"; source.tar.xz is not written, and the last name leads out of the
    // folder.
    const std::pair<const char*, QByteArray> releaseFiles[] = {
        {"image.iso", "abc"},
        {"netinst.iso", "abd"},
        {"SHA256SUMS", sha256OfAbc + "  image.iso\n" + sha256OfAbc + "  netinst.iso\n" +
                           sha256OfAbc + "  source.tar.xz\n" + sha256OfAbc +
                           "  ../elsewhere.iso\n"}};
    for (const auto& [name, contents] : releaseFiles) {
        QFile out(release.filePath(QString::fromLatin1(name)));
        if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size()) return 1;
    }
    form.DialogAnswers.push_back(release.filePath(QStringLiteral("image.iso")));
    QTest::mouseClick(edit1, Qt::LeftButton);
    saved &= Save(form.grab(), folder, "checksum-file-link.png");
    // The link is part of the label's text and no widget of its own, so the label's signal is
    // raised directly instead of aiming a click at it.
    emit form.findChild<QLabel*>(QStringLiteral("CheckLink"))->linkActivated(QString());
    auto* view = form.findChild<TChecksumFileView*>();
    // The view goes on checking files after it has opened. The picture waits for the end, or it
    // would show results still to come; a view that does not finish within the default timeout
    // ends the program with 1.
    if (view == nullptr || !QTest::qWaitFor([view] { return !view->Running(); })) return 1;
    saved &= Save(view->grab(), folder, "checksum-file-view.png");

    // Written this late on purpose of order: the earlier pictures of abc.txt were taken with no
    // checksum file beside it.
    QFile sums(files.filePath(QStringLiteral("SHA256SUMS")));
    if (!sums.open(QIODevice::WriteOnly) ||
        sums.write("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  abc.txt\n") <
            0)
        return 1;
    sums.close();
    const std::pair<TSignatureVerdict, const char*> lines[] = {
        {TSignatureVerdict::Good, "signed.png"},
        {TSignatureVerdict::UnknownKey, "unknown-key.png"},
        {TSignatureVerdict::Bad, "changed.png"}};
    for (const auto& [lineVerdict, name] : lines) {
        const TSignatureVerdict verdict = lineVerdict; // a lambda captures no binding
        // The first function passes the contents through and attaches the verdict of this round,
        // so each state can be shown without a real signature or key. The second returns a default
        // outcome for the file's own signature.
        TStandInForm signedForm(nullptr,
                                {[verdict](const std::string&, std::string contents) {
                                     TCheckedChecksumFile checked;
                                     checked.Contents = std::move(contents);
                                     checked.Signature.Verdict = verdict;
                                     checked.Signature.Signer =
                                         "Debian CD signing key <debian-cd@lists.debian.org>";
                                     checked.Signature.Publisher = "Debian";
                                     checked.Signature.Fingerprint =
                                         "DF9B9C49EAA9298432589D76DA87E80D6294BE9B";
                                     return checked;
                                 },
                                 [](const std::string&, TReadWatch&) { return TSignatureOutcome{}; },
                                 {},
                                 {}});
        signedForm.show();
        if (!QTest::qWaitForWindowExposed(&signedForm)) return 1;
        // Opens the file directly, with no dialog answer needed. The path goes through encodeName
        // because the form takes it as bytes in the file system's encoding.
        signedForm.OpenFile(QFile::encodeName(file).toStdString());
        saved &= Save(signedForm.grab(), folder, name);
    }
    return saved ? 0 : 1;
}
