/*
 * Paints a dark rounded plate and lets QLabel draw the white text over it.
 */
#include "app/pages/toast_text.h"

#include <QPainter>

namespace nocturna {
namespace {

constexpr qreal radius = 8;
// Alpha 225 of 255 leaves the plate about 88% opaque.
const QColor plate(40, 40, 40, 225);

}  // namespace

ToastText::ToastText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
}

// The inner block ends this painter before QLabel opens its own on the same widget.
void ToastText::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawRoundedRect(rect(), radius, radius);
    }
    QLabel::paintEvent(event);
}

}  // namespace nocturna
