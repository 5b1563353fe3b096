#include "MainWindow.h"

#include "AppVersion.h"
#include "ChecksumFileView.h"
#include "FileNames.h"
#include "FileStream.h" // ExpandFileName
#include "HashJob.h"    // ECancelled
#include "ProgressForm.h"
#include "platform/ProgramStart.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QSvgRenderer>
#include <QTimer>

#include <filesystem>

namespace {

// The window's client area at 96 pixels per inch. Sizes and positions are in
// Qt's device-independent pixels: on a denser screen Qt scales the window.
// The signature line under the checksum boxes takes its last 36 pixels.
constexpr QSize ClientSize(571, 237);
// The signature line: its icon, and its text, which has room for two lines,
// so that a full fingerprint always shows.
constexpr QRect SignatureIconBounds(16, 200, 16, 16);
constexpr QRect SignatureTextBounds(36, 199, 519, 30);
// The text of a checksum file changed after it was signed.
constexpr QColor BadSignatureColour(0xC0, 0x00, 0x00);
// Edit3's widths while the indicator is hidden and while it shows.
constexpr int ExpectedWidthAlone = 415;
constexpr int ExpectedWidthBesideIndicator = 379;
// The link to a checksum file's view, under the signature line; the window
// grows by its height while it shows.
constexpr QRect CheckLinkBounds(16, 233, 539, 18);
constexpr int CheckLinkHeight = 22;

constexpr TAnchors AnchorLeft{true, false};
constexpr TAnchors AnchorRight{false, true};
constexpr TAnchors AnchorLeftRight{true, true};

// Tahoma at 11 pixels. Debian ships a metric twin of it with Wine's fonts
// (fonts-wine), outside the font folders; other sans-serifs stand in without it.
QFont WindowFont() {
    if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// One of the pictures built into the program, drawn at its own size and
// sharp on the densest screen.
QPixmap Picture(const QString& name, int size) {
    QSvgRenderer renderer(QStringLiteral(":/pictures/") + name);
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return picture;
}

QIcon WindowIcon() {
    QIcon icon;
    // 16 pixels is the window's own; task bars get the same drawing larger.
    for (int size : {16, 32, 48})
        icon.addPixmap(Picture(QStringLiteral("WindowIcon.svg"), size));
    return icon;
}

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

// Where downloads land (XDG's download folder), or the home folder where
// there is none.
QString DownloadFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return !downloads.isEmpty() && QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
}

// Where the key file dialog opens: where the last key file was chosen, or
// the home folder; never the download's folder, whose files came from the
// same server as the download.
QString KeyFileFolder(const QString& lastKeyFolder, const QString& downloadFolder) {
    for (const QString& folder :
         {lastKeyFolder, QDir::homePath(), QDir::tempPath(), QDir::rootPath()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && QDir(folder) != QDir(downloadFolder))
            return folder;
    return QDir::rootPath();
}

// The one local file, not a folder, that a drag carries, if that is all it carries.
std::optional<std::string> DraggedFile(const QMimeData* data) {
    if (data == nullptr || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return std::nullopt;
    const std::string fileName = LocalFileName(data->urls().front());
    std::error_code error;
    if (std::filesystem::is_directory(fileName, error)) return std::nullopt;
    return fileName;
}

} // namespace

std::optional<std::string> CommandLineFile(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) return std::nullopt;
    return ExpandFileName(arguments[1]);
}

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

QString ApplicationTitle(const QString& programFile) {
    QString title = QFileInfo(programFile).fileName();
    title.truncate(title.indexOf(u'.') < 0 ? title.size() : title.indexOf(u'.'));
    return title.left(1) + title.mid(1).toLower();
}

template <typename Handler> void TForm1::Guarded(Handler handler) {
    QString message;
    try {
        handler();
        return;
    } catch (const ECancelled&) {
        return; // the user stopped it: nothing to report
    } catch (const std::exception& error) {
        message = QString::fromStdString(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    ShowErrorBox(ApplicationTitle(QString::fromStdString(RunningProgramFile())),
                 ErrorBoxText(message));
}

TForm1::TForm1(QWidget* parent, TSignatureChecks checks)
    : QWidget(parent),
      FController(
          *this, [] { return BuildTitle(true, true); },
          [this](const std::vector<const THashAlgorithm*>& algorithms,
                 const std::string& fileName, IReadTee* tee) {
              return FHasher.Hash(*Edit3, algorithms, fileName, tee);
          },
          {[this, check = std::move(checks.Check)](const std::string& path, std::string contents) {
               TCheckedChecksumFile checked;
               RunOffWindowThread(*this, [&] { checked = check(path, std::move(contents)); });
               return checked;
           },
           [this, check = std::move(checks.CheckDownload)](const std::string& path,
                                                           TReadWatch& watch) {
               return CheckWithProgress(*this, path, watch, [&] { return check(path, watch); });
           },
           std::move(checks.StartDownloadCheck),
           std::move(checks.UserKeysFolder)}),
      FAnchoring(new TAnchoring(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Checksum Verifier"));
    setWindowIcon(WindowIcon());
    setFont(WindowFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The design size is the smallest: a window manager that could keep the size
    // fixed would also refuse to maximise, which the anchors are made for.
    resize(ClientSize);
    setMinimumSize(ClientSize);

    // Labels size themselves to their text, so no caption is ever cut.
    auto placeLabel = [this](QLabel* label, QPoint position, TAnchors anchors) {
        FAnchoring->Place(label, QRect(position, label->sizeHint()), anchors);
    };

    GroupBox1 = new TGroupBox(QStringLiteral("Load a file to calculate the checksum"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    FAnchoring->Place(GroupBox1, QRect(8, 8, 555, 120), AnchorLeftRight);
    Label1 = MakeLabel(GroupBox1, "Label1", QStringLiteral("Algorithm:"));
    placeLabel(Label1, {16, 24}, AnchorLeft);
    Label2 = MakeLabel(GroupBox1, "Label2", QStringLiteral("File path:"));
    placeLabel(Label2, {16, 59}, AnchorLeft);
    Label3 = MakeLabel(GroupBox1, "Label3", QStringLiteral("Checksum:"));
    placeLabel(Label3, {16, 92}, AnchorLeft);
    Label5 = MakeLabel(GroupBox1, "Label5", QStringLiteral("(c) by"));
    placeLabel(Label5, {479, 24}, AnchorRight);

    Image1 = new TImage(GroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->SetPicture(Picture(QStringLiteral("Logo.svg"), 28));
    Image1->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(MakerProductName),
                                                     QString::fromUtf8(MakerWebAddress)));
    FAnchoring->Place(Image1, QRect(517, 14, 28, 28), AnchorRight);

    Image2 = new TImage(GroupBox1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->SetPresentedAsButton();
    Image2->SetPicture(Picture(QStringLiteral("Browse.svg"), 24));
    Image2->setToolTip(QStringLiteral("Browse a file"));
    Image2->setAccessibleName(QStringLiteral("Browse a file"));
    // Reached with Tab and pressed with Space or Enter; a click leaves the focus where it is.
    Image2->setFocusPolicy(Qt::TabFocus);
    // Anchored right, so that it stays beside the path box, which stretches
    // with a widened window and would otherwise run under the browse symbol.
    FAnchoring->Place(Image2, QRect(519, 54, 24, 24), AnchorRight);

    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    FAnchoring->Place(ComboBox1, QRect(128, 21, 337, 21), AnchorLeftRight);

    Edit1 = new TEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    FAnchoring->Place(Edit1, QRect(128, 56, 379, 21), AnchorLeftRight);

    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    FAnchoring->Place(Edit2, QRect(128, 89, 417, 21), AnchorLeftRight);

    GroupBox2 = new TGroupBox(QStringLiteral("Checksum to check"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    FAnchoring->Place(GroupBox2, QRect(8, 142, 555, 51), AnchorLeftRight);
    Label4 = MakeLabel(GroupBox2, "Label4", QStringLiteral("Checksum:"));
    placeLabel(Label4, {16, 24}, AnchorLeft);

    Image3 = new TImage(GroupBox2);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->hide();
    // Anchored right so that it moves with Edit3; left-anchored, the indicator
    // would end up under Edit3 in a widened window, hiding the result.
    FAnchoring->Place(Image3, QRect(519, 19, 24, 24), AnchorRight);

    Edit3 = new TEdit(GroupBox2);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->SetConfirmsPaste(true);
    Edit3->setPlaceholderText(QStringLiteral("Paste the published checksum"));
    FAnchoring->Place(Edit3, QRect(128, 21, ExpectedWidthBesideIndicator, 21), AnchorRight);

    CheckLink = MakeLabel(this, "CheckLink", QString());
    CheckLink->setTextFormat(Qt::RichText);
    CheckLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                       Qt::LinksAccessibleByKeyboard);
    CheckLink->hide();
    FAnchoring->Place(CheckLink, CheckLinkBounds, AnchorLeftRight);
    connect(CheckLink, &QLabel::linkActivated, this,
            [this] { Guarded([this] { OpenChecksumFileView(); }); });

    ImageList1 = {Picture(QStringLiteral("Match.svg"), 24),
                  Picture(QStringLiteral("Mismatch.svg"), 24)};

    SignatureIcon = new TImage(this);
    SignatureIcon->setObjectName(QStringLiteral("SignatureIcon"));
    SignatureIcon->hide();
    FAnchoring->Place(SignatureIcon, SignatureIconBounds, AnchorLeft);
    SignatureLabel = MakeLabel(this, "SignatureLabel", QString());
    SignatureLabel->setTextFormat(Qt::RichText);
    SignatureLabel->setWordWrap(true);
    SignatureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The fingerprint can be copied; the offer to trust a key is a link.
    SignatureLabel->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::LinksAccessibleByMouse |
                                           Qt::LinksAccessibleByKeyboard);
    SignatureLabel->setFocusPolicy(Qt::NoFocus);
    FAnchoring->Place(SignatureLabel, SignatureTextBounds, AnchorLeftRight);
    // By TSignatureLineKind: Good, Neutral, Warning, Bad.
    SignaturePictures = {
        Picture(QStringLiteral("Match.svg"), 16),
        style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16),
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16),
        Picture(QStringLiteral("Mismatch.svg"), 16)};

    setTabOrder(ComboBox1, Edit1);
    setTabOrder(Edit1, Image2);
    setTabOrder(Image2, Edit2);
    setTabOrder(Edit2, Edit3);
    ComboBox1->setFocus();

    setAcceptDrops(true);
    for (QWidget* dropTarget : std::initializer_list<QWidget*>{this, Edit1, Edit2, Edit3})
        dropTarget->installEventFilter(this);

    connect(ComboBox1, &QComboBox::activated, this,
            [this] { Guarded([this] { ComboBox1Change(); }); });
    connect(Edit1, &TEdit::Clicked, this, [this] { Guarded([this] { Edit1Click(); }); });
    connect(Edit1, &TEdit::Confirmed, this, [this] { Guarded([this] { Edit1Confirm(); }); });
    connect(Edit1, &QLineEdit::textEdited, this, [this] { Guarded([this] { Edit1Change(); }); });
    connect(Edit3, &TEdit::Confirmed, this, [this] { Guarded([this] { Edit3Confirm(); }); });
    connect(Edit3, &TEdit::PasteConfirmed, this, [this] { Guarded([this] { Edit3Paste(); }); });
    connect(Image2, &TImage::Clicked, this, [this] { Guarded([this] { Edit1Click(); }); });
    connect(Edit3, &QLineEdit::textChanged, this, [this] { Guarded([this] { Edit3Change(); }); });
    connect(Image1, &TImage::Clicked, this, [this] { Guarded([this] { Image1Click(); }); });
    connect(SignatureLabel, &QLabel::linkActivated, this,
            [this] { Guarded([this] { TrustKeyFile(); }); });
    for (TImage* image : {Image1, Image2}) {
        connect(image, &TImage::MouseMoved, this, &TForm1::Image2MouseMove);
        connect(image, &TImage::MouseLeft, this, &TForm1::Image2MouseLeave);
    }

    // Opened centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Guarded([this] { FormCreate(); });
}

void TForm1::Start(const std::vector<std::string>& arguments) {
    show();
    if (const std::optional<std::string> fileName = CommandLineFile(arguments))
        QTimer::singleShot(0, this, [this, name = *fileName] { OpenFile(name); });
}

void TForm1::OpenFile(const std::string& fileName) {
    Guarded([&] { FController.OpenFile(fileName); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // While a file is read, the expected box takes a checksum, not another file.
        if (FHasher.Running() || !DraggedFile(drag->mimeData())) break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::optional<std::string> fileName = DraggedFile(drop->mimeData());
        if (FHasher.Running() || !fileName) break;
        drop->acceptProposedAction();
        // Hashed once the drop has ended, so that the program the file came
        // from is not kept waiting for it.
        QTimer::singleShot(0, this, [this, name = *fileName] { OpenFile(name); });
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

int TForm1::RunModal(QDialog& dialog) {
    const int result = dialog.exec();
    activateWindow();
    return result;
}

std::optional<QString> TForm1::ExecuteOpenDialog() {
    // A fresh dialog each time, with an empty name box that a typed path fills
    // alone; it opens in the folder of the last file, as the system's dialog does.
    QFileDialog OpenDialog1(this);
    OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
    // A name that does not exist may be confirmed, as a typed path may;
    // opening it then fails with the usual open error.
    OpenDialog1.setFileMode(QFileDialog::AnyFile);
    OpenDialog1.setDirectory(FChosenFileName.empty()
                                 ? DownloadFolder()
                                 : QFileInfo(ReadableFileName(FChosenFileName)).absolutePath());
    if (RunModal(OpenDialog1) != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty())
        return std::nullopt;
    return OpenDialog1.selectedFiles().front();
}

std::optional<QString> TForm1::ExecuteKeyFileDialog() {
    QFileDialog dialog(this, QStringLiteral("Trust a key file"));
    dialog.setObjectName(QStringLiteral("KeyFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("OpenPGP keys (*.asc *.gpg *.key *.pgp)"),
                           QStringLiteral("All files (*)")});
    dialog.setDirectory(
        KeyFileFolder(FKeyFolder, QFileInfo(ReadableFileName(FChosenFileName)).absolutePath()));
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

bool TForm1::ExecuteKeyTrustDialog(const QString& fingerprint, const QString& userId) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Trust a key"),
                    QStringLiteral("Trust this key to sign the checksums of downloads?"),
                    QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("KeyTrustDialog"));
    box.setInformativeText(
        QStringLiteral("%1\n%2\n\nCompare this fingerprint with the one the publisher prints "
                       "elsewhere, such as on its website. A key file beside the download came "
                       "from the same server as the download and proves nothing by itself.")
            .arg(userId, fingerprint));
    const QPushButton* trust = box.addButton(QStringLiteral("Trust"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    RunModal(box);
    return box.clickedButton() == trust;
}

void TForm1::ShowErrorBox(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, this);
    RunModal(box);
}

void TForm1::FormCreate() {
    FController.FormCreate();
}

void TForm1::ComboBox1Change() {
    FController.ComboBox1Change();
}

void TForm1::Edit1Click() {
    FController.Edit1Click();
}

void TForm1::Edit1Change() {
    FController.Edit1Change();
}

void TForm1::Edit3Change() {
    FController.Edit3Change();
}

void TForm1::Edit3Paste() {
    FController.Edit3Paste();
}

void TForm1::Edit1Confirm() {
    FController.Edit1Confirm();
}

void TForm1::Edit3Confirm() {
    FController.Edit3Confirm();
}

void TForm1::Image1Click() {
    StartDetachedProgram(FindBrowser(), {MakerWebAddress});
}

void TForm1::TrustKeyFile() {
    FController.TrustKeyFile();
}

void TForm1::Image2MouseMove(QWidget* sender) {
    sender->setCursor(Qt::PointingHandCursor);
}

void TForm1::Image2MouseLeave(QWidget* sender) {
    sender->unsetCursor();
}

void TForm1::SetWindowTitle(const std::string& text) {
    setWindowTitle(ToQString(text));
}

void TForm1::SetAlgorithmList(const std::vector<std::string>& names) {
    ComboBox1->clear();
    for (const std::string& name : names)
        ComboBox1->addItem(ToQString(name));
}

void TForm1::SelectAlgorithm(int index) {
    ComboBox1->setCurrentIndex(index);
}

int TForm1::SelectedAlgorithm() {
    return ComboBox1->currentIndex();
}

std::string TForm1::PathText() {
    // The readable form of the chosen name stands for its bytes.
    const QString text = Edit1->text();
    if (!FChosenFileName.empty() && text == ReadableFileName(FChosenFileName))
        return FChosenFileName;
    return SystemFileName(text);
}

void TForm1::SetPathText(const std::string& text) {
    FShownPath = ReadableFileName(text);
    Edit1->setText(FShownPath);
    OfferChecksumFile(text);
}

bool TForm1::PathEdited() {
    return Edit1->text() != FShownPath;
}

bool TForm1::ChooseFile() {
    const std::optional<QString> fileName = ExecuteOpenDialog();
    if (!fileName) return false;
    FChosenFileName = SystemFileName(*fileName);
    return true;
}

std::string TForm1::ChosenFileName() {
    return FChosenFileName;
}

void TForm1::SetChosenFileName(const std::string& fileName) {
    FChosenFileName = fileName;
}

void TForm1::SetComputedText(const std::string& text) {
    Edit2->setText(ToQString(text));
}

void TForm1::ShowIndicator(int iconIndex) {
    Image3->SetPicture(ImageList1.at(static_cast<std::size_t>(iconIndex)));
    Image3->setAccessibleName(iconIndex == 0 ? QStringLiteral("Checksums match")
                                             : QStringLiteral("Checksums do not match"));
    SetExpectedWidth(ExpectedWidthBesideIndicator);
    Image3->show();
}

void TForm1::SetIndicatorHint(const std::string& text) {
    Image3->setToolTip(ToQString(text));
    Image3->setAccessibleDescription(ToQString(text));
}

void TForm1::HideIndicator() {
    Image3->hide();
    SetExpectedWidth(ExpectedWidthAlone);
}

void TForm1::SetExpectedWidth(int width) {
    // The left edge stays; the right edge follows the width.
    FAnchoring->SetBounds(Edit3, QRect(Edit3->pos(), QSize(width, Edit3->height())));
}

std::string TForm1::ExpectedText() {
    return Edit3->text().toStdString();
}

void TForm1::SetExpectedText(const std::string& text) {
    const QString newText = ToQString(text);
    if (newText == Edit3->text()) return;
    // The upper-casing belongs to the user's edit, which is still to be confirmed.
    const bool edited = Edit3->isModified();
    Edit3->setText(newText);
    Edit3->setModified(edited);
}

void TForm1::MoveExpectedCaretToEnd() {
    Edit3->setCursorPosition(Edit3->text().size());
}

void TForm1::SetExpectedHint(const std::string& text) {
    Edit3->setToolTip(ToQString(text));
}

std::string TForm1::ClipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void TForm1::SetSignatureLine(const TSignatureLine& line) {
    QString text = ToQString(line.Text).toHtmlEscaped();
    if (line.Kind == TSignatureLineKind::Bad)
        text = QStringLiteral("<span style=\"color:%1\">%2</span>")
                   .arg(BadSignatureColour.name(), text);
    if (line.OffersTrust) text += QStringLiteral(" <a href=\"trust\">Trust a key file\u2026</a>");
    SignatureLabel->setText(text);
    // Reached with Tab only while it offers the link, so that the tab order
    // is the window's own otherwise.
    SignatureLabel->setFocusPolicy(line.OffersTrust ? Qt::TabFocus : Qt::NoFocus);
    if (line.Text.empty()) {
        SignatureIcon->hide();
        return;
    }
    // By TSignatureLineKind, for screen readers, which read the text beside.
    static const char* const iconNames[] = {"Signed", "Not signed", "Signature does not count",
                                            "Changed after signing"};
    const auto kind = static_cast<std::size_t>(line.Kind);
    SignatureIcon->SetPicture(SignaturePictures.at(kind));
    SignatureIcon->setAccessibleName(QString::fromLatin1(iconNames[kind]));
    SignatureIcon->show();
}

std::string TForm1::ChooseKeyFile() {
    const std::optional<QString> fileName = ExecuteKeyFileDialog();
    if (!fileName) return {};
    FKeyFolder = QFileInfo(*fileName).absolutePath();
    return SystemFileName(*fileName);
}

bool TForm1::ConfirmKeyTrust(const std::string& fingerprint, const std::string& userId) {
    return ExecuteKeyTrustDialog(ToQString(fingerprint), ToQString(userId));
}

void TForm1::CancelComputation() {
    FHasher.Cancel();
}

void TForm1::OfferChecksumFile(const std::string& fileName) {
    FChecksumFileOffer = FindChecksumFileOffer(fileName);
    const bool shown = !CheckLink->isHidden();
    if (FChecksumFileOffer) {
        CheckLink->setText(QStringLiteral("<a href=\"check\">%1</a>")
                               .arg(ToQString(OfferText(*FChecksumFileOffer)).toHtmlEscaped()));
        CheckLink->setToolTip(ReadableFileName(FChecksumFileOffer->SumFile));
    }
    if (shown == FChecksumFileOffer.has_value()) return;
    CheckLink->setVisible(FChecksumFileOffer.has_value());
    // The new minimum would stretch the window on its own; the height is taken first.
    const int height = this->height() + (FChecksumFileOffer ? CheckLinkHeight : -CheckLinkHeight);
    setMinimumSize(ClientSize + QSize(0, FChecksumFileOffer ? CheckLinkHeight : 0));
    resize(width(), height);
}

void TForm1::OpenChecksumFileView() {
    if (!FChecksumFileOffer) return;
    if (FChecksumFileView) FChecksumFileView->close();
    // The main window's file is marked in the view, unless it is the checksum file itself.
    const std::string& sumFile = FChecksumFileOffer->SumFile;
    FChecksumFileView =
        new TChecksumFileView(sumFile, sumFile == FChosenFileName ? "" : FChosenFileName, this);
    FChecksumFileView->setAttribute(Qt::WA_DeleteOnClose);
    FChecksumFileView->show();
}
