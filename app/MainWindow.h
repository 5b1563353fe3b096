// TForm1, the verifier's one window: it lays out the components, hands their
// events to the controller and carries out the controller's view operations.
#pragma once

#include "ChecksumController.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QComboBox;
class QDialog;
class THashJob;

// A group frame drawn as the original toolkit draws it: the caption sits on
// the frame's top edge.
class TGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A picture that sizes itself to its image and reports clicks, pointer moves
// over it and the pointer leaving it.
class TImage : public QLabel {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);
    void SetPicture(const QPixmap& picture);

signals:
    void Clicked(QWidget* sender);
    void MouseMoved(QWidget* sender);
    void MouseLeft(QWidget* sender);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool FPressed = false;
};

// A single-line text box that reports clicks into it.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent);

signals:
    void Clicked(QWidget* sender);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool FPressed = false;
};

// The edges of its parent that a control keeps its distance to when the
// parent's width changes: anchored left and right it stretches, anchored right
// only it moves with the right edge, anchored left only it stays.
struct TAnchors {
    bool Left;
    bool Right;
};

class TAnchoring : public QObject {
public:
    using QObject::QObject;
    // Puts control at bounds within its parent and keeps it anchored from now on.
    void Place(QWidget* control, const QRect& bounds, TAnchors anchors);
    // New bounds set by code; the distances to the anchored edges follow them.
    void SetBounds(QWidget* control, const QRect& bounds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRule {
        QWidget* Control;
        TAnchors Anchors;
        int RightDistance; // from the control's right edge to its parent's
    };
    std::vector<TRule> FRules;
};

// The text of the error box: the message, with a "." appended when its last
// character's code lies above that of ".".
QString ErrorBoxText(const QString& message);
// The application's title: the program file's name without its folder and
// without anything from its first ".", all letters after the first in lower case.
QString ApplicationTitle(const QString& programFile);

class TForm1 : public QWidget, private IChecksumView {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

protected:
    // The two modal dialogs, the only parts that tests stand in for.
    // The file the user confirmed in the open-file dialog, if any.
    virtual std::optional<QString> ExecuteOpenDialog();
    virtual void ShowErrorBox(const QString& title, const QString& text);
    // Runs a modal dialog of the window and gives the window the keyboard back
    // afterwards, which on X11 without a window manager nobody else does.
    int RunModal(QDialog& dialog);

private:
    // Event handlers.
    void FormCreate();
    void ComboBox1Change();
    void Edit1Click();
    void Edit3Change();
    void Image1Click();
    void Image2MouseMove(QWidget* sender);
    void Image2MouseLeave(QWidget* sender);

    // Runs an event handler; an error that leaves it is shown in the error box,
    // and the window works on. No exception ever reaches Qt's event loop.
    template <typename Handler> void Guarded(Handler handler);

    // The controller's file hasher: the file is hashed on a worker thread; a
    // computation that takes longer than a moment shows its progress, and
    // meanwhile the rest of the window takes no input.
    std::string HashFile(const THashAlgorithm& algorithm, const std::string& fileName);
    // Shows the progress until the job has finished or been cancelled.
    void ShowProgressUntilDone(THashJob& job, const QString& fileName, const QString& algorithm);

    // IChecksumView
    void SetWindowTitle(const std::string& text) override;
    void SetAlgorithmList(const std::vector<std::string>& names) override;
    void SelectAlgorithm(int index) override;
    int SelectedAlgorithm() override;
    std::string PathText() override;
    void SetPathText(const std::string& text) override;
    bool ChooseFile() override;
    std::string ChosenFileName() override;
    void SetComputedText(const std::string& text) override;
    void ShowIndicator(int iconIndex) override;
    void HideIndicator() override;
    std::string ExpectedText() override;
    void SetExpectedText(const std::string& text) override;
    void MoveExpectedCaretToEnd() override;

    void SetExpectedWidth(int width);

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
    QLineEdit* Edit3;
    std::array<QPixmap, 2> ImageList1; // 0: match, 1: mismatch
    QString FChosenFileName;
};
