/*
 * Sizes a push button from its font metrics and paints its fill, outline and text itself, without
 * calling the base class's painting. The size hint and the pen share one border width, so the room
 * reserved matches the line drawn.
 */
#include "app/widgets/outlined_button.h"

#include <QPainter>

namespace nocturna {
namespace {

constexpr int paddingX = 12;
constexpr int paddingY = 3;
constexpr int border = 1;
constexpr qreal radius = 4;
const QColor outline(0x7a, 0x87, 0x96);
const QColor pressedFill(0xe4, 0xe9, 0xef);

}  // namespace

OutlinedButton::OutlinedButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QSize OutlinedButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // A text 40 pixels wide in a font 15 high gives 40 + 2 * 13 = 66 by 15 + 2 * 4 = 23.
    return {metrics.horizontalAdvance(text()) + 2 * (paddingX + border), metrics.height() + 2 * (paddingY + border)};
}

void OutlinedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline, border));
    painter.setBrush(isDown() ? pressedFill : QColor(Qt::white));
    // Half a pixel in, so the one-pixel line falls on whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace nocturna
