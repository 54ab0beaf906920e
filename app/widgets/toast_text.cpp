/*
 * Holds one notice's text, its count and its lifetime. The timer starts on construction, repeat()
 * restarts it, and its end deletes the label, so whoever keeps a notice needs a guarded pointer.
 * repeat() changes only the count and the time; the new count shows after the next fit(), which
 * sets both text and size.
 */
#include "app/widgets/toast_text.h"

#include <QPainter>

namespace nocturna {
namespace {

constexpr qreal radius = 8;
constexpr int paddingX = 14;
constexpr int paddingY = 8;
const QColor plate(40, 40, 40, 225);

}  // namespace

ToastText::ToastText(const QString& text, bool centred, int displayMs, QWidget* parent)
    : QLabel(text, parent), baseText_(text), centred_(centred) {
    setObjectName(QStringLiteral("toastText"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    expiry_.setSingleShot(true);
    expiry_.setInterval(displayMs);
    connect(&expiry_, &QTimer::timeout, this, &QObject::deleteLater);
    expiry_.start();
}

void ToastText::repeat() {
    ++count_;
    expiry_.start();
}

QString ToastText::fullText() const {
    // The first showing carries no count; a second arrival turns "Saved" into "Saved（×2）".
    return count_ == 1 ? baseText_ : baseText_ + QStringLiteral("（×%1）").arg(count_);
}

void ToastText::fit(int widest, bool oneLine) {
    const int textWidth = widest - 2 * paddingX;
    const QString full = fullText();
    const QString shown =
        oneLine ? fontMetrics().elidedText(QString(full).replace(QChar('\n'), QChar(' ')), Qt::ElideRight, textWidth)
                : full;
    setText(shown);
    // As wide as the text needs, wrapped only when it would not fit.
    const QRect textBox =
        fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::AlignCenter | Qt::TextWordWrap, shown);
    // With `widest` at 300 the text may take 272 pixels; a text box of 100 by 17 gives a plate of
    // 130 by 35.
    setFixedSize(textBox.width() + 2 * paddingX + 2, textBox.height() + 2 * paddingY + 2);
}

void ToastText::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before QLabel opens its own on the same widget. The
        // plate comes first, or it would cover the text.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawRoundedRect(rect(), radius, radius);
    }
    QLabel::paintEvent(event);
}

}  // namespace nocturna
