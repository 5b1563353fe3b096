// The window's components: the few controls whose looks or events differ from
// Qt's own, the anchoring that keeps controls in place when the window is
// resized, labels that tests find by name, and progress bars set without
// a repaint on the spot.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>

#include <vector>

// A group frame whose caption sits on the frame's top edge, interrupting
// the line, so that the two groups read as labelled boxes on every style.
class TGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A picture that sizes itself to its image and reports clicks, pointer moves
// over it and the pointer leaving it. Given keyboard focus, it draws the focus
// frame, and Space or Enter press it like a click.
class TImage : public QLabel {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);
    void SetPicture(const QPixmap& picture);
    // Screen readers present it as a button; before anything asks for its
    // accessible form, which is kept once made.
    void SetPresentedAsButton();

signals:
    void Clicked(QWidget* sender);
    void MouseMoved(QWidget* sender);
    void MouseLeft(QWidget* sender);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool FPressed = false;
};

// A single-line text box that reports clicks into it, and the user confirming
// its text: Enter, or the focus moving on to another control of the window
// after an edit (not to another window, such as a dialog the box opened).
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent);
    // A paste or a dropped text confirms the new text at once, through
    // PasteConfirmed rather than Confirmed.
    void SetConfirmsPaste(bool confirms) { FConfirmsPaste = confirms; }

signals:
    void Clicked(QWidget* sender);
    void Confirmed(QWidget* sender);
    void PasteConfirmed(QWidget* sender);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Confirm();
    void Pasted();

    bool FPressed = false;
    bool FConfirmsPaste = false;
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

// A label under parent with an object name, by which tests find it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text);

// Sets bar's value, to be repainted with the rest of its window at the next
// paint; QProgressBar::setValue repaints at once, which holds the window's
// thread for milliseconds each time.
void SetProgress(QProgressBar& bar, int value);
