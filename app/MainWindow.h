// TForm1, the verifier's one window: it lays out the components, hands their
// events to the controller and carries out the controller's view operations.
#pragma once

#include "ChecksumController.h"
#include "ChecksumFileOffer.h"
#include "Components.h"
#include "ProgressForm.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class TChecksumFileView;

// The text of the error box: the message, with a "." appended when its last
// character's code lies above that of ".".
QString ErrorBoxText(const QString& message);
// The application's title: the program file's name without its folder and
// without anything from its first ".", all letters after the first in lower case.
QString ApplicationTitle(const QString& programFile);

// The file named on a command line of the program, arguments[0] being the
// program: its absolute name, if any, in the system's bytes.
std::optional<std::string> CommandLineFile(const std::vector<std::string>& arguments);

class TForm1 : public QWidget, private IChecksumView {
    Q_OBJECT
public:
    // checks: how the signatures of the checksum files beside a file are
    // checked; each check runs off the window's thread.
    explicit TForm1(QWidget* parent = nullptr, TSignatureChecks checks = InstalledSignatureChecks());

    // Shows the window; a file named on the command line (arguments as
    // CommandLineFile takes them) is then chosen and hashed, once the event
    // loop runs.
    void Start(const std::vector<std::string>& arguments);
    // A file named outside the open-file dialog, in the system's bytes, taken
    // as if confirmed there.
    void OpenFile(const std::string& fileName);

protected:
    // The modal dialogs, the only parts that tests stand in for.
    // The file the user confirmed in the open-file dialog, if any, in the
    // readable form that the dialog gives.
    virtual std::optional<QString> ExecuteOpenDialog();
    virtual void ShowErrorBox(const QString& title, const QString& text);
    // The key file the user chose to trust, if any, from a dialog that opens
    // anywhere but in the download's folder.
    virtual std::optional<QString> ExecuteKeyFileDialog();
    // Whether the user confirmed the key of this fingerprint and user ID.
    virtual bool ExecuteKeyTrustDialog(const QString& fingerprint, const QString& userId);
    // Runs a modal dialog of the window and gives the window the keyboard back
    // afterwards, which on X11 without a window manager nobody else does.
    int RunModal(QDialog& dialog);
    // One local file dragged onto any control is a file drop; the window's own
    // drops and those onto its text boxes come here first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Event handlers.
    void FormCreate();
    void ComboBox1Change();
    void Edit1Click();
    void Edit1Change();
    void Edit3Change();
    void Edit1Confirm();
    void Edit3Confirm();
    void Edit3Paste();
    void Image1Click();
    void Image2MouseMove(QWidget* sender);
    void Image2MouseLeave(QWidget* sender);
    void TrustKeyFile();

    // Runs an event handler; an error that leaves it is shown in the error box,
    // and the window works on. No exception ever reaches Qt's event loop.
    template <typename Handler> void Guarded(Handler handler);

    // IChecksumView
    void SetWindowTitle(const std::string& text) override;
    void SetAlgorithmList(const std::vector<std::string>& names) override;
    void SelectAlgorithm(int index) override;
    int SelectedAlgorithm() override;
    std::string PathText() override;
    void SetPathText(const std::string& text) override;
    bool PathEdited() override;
    bool ChooseFile() override;
    std::string ChosenFileName() override;
    void SetChosenFileName(const std::string& fileName) override;
    void SetComputedText(const std::string& text) override;
    void ShowIndicator(int iconIndex) override;
    void HideIndicator() override;
    void SetIndicatorHint(const std::string& text) override;
    std::string ExpectedText() override;
    void SetExpectedText(const std::string& text) override;
    void MoveExpectedCaretToEnd() override;
    void SetExpectedHint(const std::string& text) override;
    std::string ClipboardText() override;
    void SetSignatureLine(const TSignatureLine& line) override;
    std::string ChooseKeyFile() override;
    bool ConfirmKeyTrust(const std::string& fingerprint, const std::string& userId) override;
    void CancelComputation() override;

    void SetExpectedWidth(int width);

    // The link under the signature line that offers to check the checksum
    // file that fileName is, or that lies beside it; hidden when there is none.
    void OfferChecksumFile(const std::string& fileName);
    void OpenChecksumFileView();

    // Hashes for the controller, which is built after it.
    TWindowHasher FHasher{*this};
    TChecksumController FController;
    TAnchoring* FAnchoring;

    TGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label5;
    TImage* Image1;
    TImage* Image2;
    QComboBox* ComboBox1;
    TEdit* Edit1;
    QLineEdit* Edit2;
    TGroupBox* GroupBox2;
    QLabel* Label4;
    TImage* Image3;
    TEdit* Edit3;
    std::array<QPixmap, 2> ImageList1; // 0: match, 1: mismatch
    // The line under the checksum boxes: who signed the checksum.
    TImage* SignatureIcon;
    QLabel* SignatureLabel;
    std::array<QPixmap, 4> SignaturePictures; // by TSignatureLineKind
    // In the system's bytes, which need not be UTF-8; the path box shows
    // its readable form.
    std::string FChosenFileName;
    // The path box's text as the program last set it.
    QString FShownPath;
    // The folder of the key file last chosen.
    QString FKeyFolder;
    QLabel* CheckLink;
    std::optional<TChecksumFileOffer> FChecksumFileOffer;
    QPointer<TChecksumFileView> FChecksumFileView;
};
