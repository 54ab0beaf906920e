#include "app/widgets/path_field.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace nocturna {
namespace {

// The gap QLineEdit keeps between its frame and its text, on either side.
constexpr int textGap = 2;

}  // namespace

PathField::PathField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    // Focus comes only from a click, to select: a page that opens does not
    // give it to a field, which would then show its path unelided.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { setToolTip(text); });
}

QString PathField::shownText() const {
    if (hasFocus()) {
        return text();
    }
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textArea().width());
}

QRect PathField::textArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QMargins margins = textMargins();
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
        .adjusted(margins.left() + textGap, margins.top(), -margins.right() - textGap, -margins.bottom());
}

void PathField::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace nocturna
