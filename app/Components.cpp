/*
 * Draws the window's own controls, turns raw mouse, key, paste, drop and focus events into
 * signals, and keeps placed controls at their distance from the parent's right edge. The press
 * handlers record a left press in FPressed, which the next release uses up. In the text box,
 * pasted and dropped text ends in Pasted, while Enter and a focus change end in Confirm; both
 * clear Qt's modified flag. Anchoring stores a rule at each Place and applies it when the parent
 * resizes.
 */
#include "Components.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

// Whether a release ends a click: the left button, pressed on the control and
// released over it.
bool EndsClick(bool& pressed, const QWidget& control, const QMouseEvent& release) {
    const bool click = pressed && release.button() == Qt::LeftButton &&
                       control.rect().contains(release.position().toPoint());
    // Cleared on the release of any button, so one press yields at most one click.
    pressed = false;
    return click;
}

} // namespace

void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QRect caption(7, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
    // Cutting the caption out of the clip region leaves the gap in the frame's top line.
    painter.setClipRegion(QRegion(rect()) - caption);
    painter.setPen(palette().color(QPalette::Mid));
    // The top line runs through the middle of the caption. drawRect covers one pixel more than the
    // rectangle's size, so right and bottom shrink by 1 to stay visible.
    painter.drawRect(rect().adjusted(0, metrics.height() / 2, -1, -1));
    painter.setClipping(false);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter, title());
}

TImage::TImage(QWidget* parent) : QLabel(parent) {
    // Without tracking, Qt reports moves only while a button is held, and hovering would emit no
    // MouseMoved.
    setMouseTracking(true);
}

namespace {

constexpr const char* PresentedAsButton = "presentedAsButton";

QAccessibleInterface* PictureButtonAccessible(const QString& className, QObject* object) {
    // Null leaves the object to Qt's other factories, so an unmarked picture keeps its usual
    // accessible form.
    if (className != QLatin1String("TImage") || !object->property(PresentedAsButton).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Button);
}

} // namespace

void TImage::SetPresentedAsButton() {
    // A static local is initialised once, so the factory is installed once however many pictures
    // ask for it.
    [[maybe_unused]] static const bool installed =
        (QAccessible::installFactory(PictureButtonAccessible), true);
    setProperty(PresentedAsButton, true);
}

void TImage::SetPicture(const QPixmap& picture) {
    setPixmap(picture);
    // The size is the pixmap's divided by its pixel ratio: 48 pixels at ratio 2 give a control 24
    // wide.
    resize(picture.deviceIndependentSize().toSize());
}

void TImage::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    FPressed = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (EndsClick(FPressed, *this, *event)) emit Clicked(this);
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    emit MouseMoved(this);
}

void TImage::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    emit MouseLeft(this);
}

void TImage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit Clicked(this);
        break;
    default:
        QLabel::keyPressEvent(event);
    }
}

void TImage::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::returnPressed, this, &TEdit::Confirm);
}

void TEdit::Confirm() {
    // Cleared before the signal, so that a focus change during or after its handlers does not
    // confirm the same text again.
    setModified(false);
    emit Confirmed(this);
}

void TEdit::Pasted() {
    if (!FConfirmsPaste) return;
    setModified(false);
    emit PasteConfirmed(this);
}

void TEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    FPressed = event->button() == Qt::LeftButton;
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
    // Taken before Qt handles the release, to tell a paste that changed the text from one that did
    // not.
    const QString before = text();
    QLineEdit::mouseReleaseEvent(event);
    if (EndsClick(FPressed, *this, *event)) emit Clicked(this);
    // The middle button pastes the selection where the system has one.
    if (event->button() == Qt::MiddleButton && text() != before) Pasted();
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    if (event->matches(QKeySequence::Paste) && text() != before) Pasted();
}

void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Connected after the menu's own paste, so it runs once the text is in.
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste")))
        connect(paste, &QAction::triggered, this, &TEdit::Pasted);
    menu->popup(event->globalPos());
}

void TEdit::dropEvent(QDropEvent* event) {
    QLineEdit::dropEvent(event);
    if (event->isAccepted()) Pasted();
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The focus has already moved on when the box hears of it.
    const QWidget* next = QApplication::focusWidget();
    // No focus widget means that the focus left the program; the edit then stays modified and can
    // be confirmed later.
    if (isModified() && next != nullptr && next != this && next->window() == window()) Confirm();
}

void TAnchoring::Place(QWidget* control, const QRect& bounds, TAnchors anchors) {
    QWidget* parent = control->parentWidget();
    control->setGeometry(bounds);
    // QRect::right() is left + width - 1, hence the extra 1. In a parent 555 wide, a control at
    // 128 with width 379 has right 506 and distance 48; at 655 its right becomes 606.
    FRules.push_back({control, anchors, parent->width() - bounds.right() - 1});
    parent->installEventFilter(this);
}

void TAnchoring::SetBounds(QWidget* control, const QRect& bounds) {
    control->setGeometry(bounds);
    // Without the new distance, the next resize would undo the change. A control that was never
    // placed has no rule and only gets the geometry.
    for (TRule& rule : FRules)
        if (rule.Control == control)
            rule.RightDistance = control->parentWidget()->width() - bounds.right() - 1;
}

bool TAnchoring::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Resize) return false;
    for (const TRule& rule : FRules) {
        if (rule.Control->parentWidget() != watched || !rule.Anchors.Right) continue;
        QRect bounds = rule.Control->geometry();
        const int right = rule.Control->parentWidget()->width() - rule.RightDistance - 1;
        if (rule.Anchors.Left)
            bounds.setRight(right);
        else
            bounds.moveRight(right);
        rule.Control->setGeometry(bounds);
    }
    // False lets the parent handle its own resize as well.
    return false;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

void SetProgress(QProgressBar& bar, int value) {
    // With updates off, setValue cannot repaint on the spot; turning them on again schedules one
    // ordinary repaint.
    bar.setUpdatesEnabled(false);
    bar.setValue(value);
    bar.setUpdatesEnabled(true);
}
