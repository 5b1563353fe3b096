#include "Components.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Whether a release ends a click: the left button, pressed on the control and
// released over it.
bool EndsClick(bool& pressed, const QWidget& control, const QMouseEvent& release) {
    const bool click = pressed && release.button() == Qt::LeftButton &&
                       control.rect().contains(release.position().toPoint());
    pressed = false;
    return click;
}

} // namespace

void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QRect caption(7, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
    painter.setClipRegion(QRegion(rect()) - caption);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, metrics.height() / 2, -1, -1));
    painter.setClipping(false);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter, title());
}

TImage::TImage(QWidget* parent) : QLabel(parent) {
    setMouseTracking(true);
}

void TImage::SetPicture(const QPixmap& picture) {
    setPixmap(picture);
    resize(picture.size());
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

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

void TEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    FPressed = event->button() == Qt::LeftButton;
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (EndsClick(FPressed, *this, *event)) emit Clicked(this);
}

void TAnchoring::Place(QWidget* control, const QRect& bounds, TAnchors anchors) {
    QWidget* parent = control->parentWidget();
    control->setGeometry(bounds);
    FRules.push_back({control, anchors, parent->width() - bounds.right() - 1});
    parent->installEventFilter(this);
}

void TAnchoring::SetBounds(QWidget* control, const QRect& bounds) {
    control->setGeometry(bounds);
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
    return false;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
