/*
 * Runs a dialog as a layer filling its host window or, without a parent, as an ordinary QDialog
 * window. Whether parentWidget() is set picks the mode throughout. As a layer, the dialog sizes
 * and shows itself in open(), follows the host's size through the event filter, keeps Tab among
 * its buttons and paints the dimming and the card. Buttons have to be added before open() if the
 * first is to receive the focus.
 */
#include "app/widgets/page_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace nocturna {
namespace {

constexpr qreal cardRadius = 8;
const QColor dimming(0, 0, 0, 110);

}  // namespace

PageDialog::PageDialog(const QString& title, const QString& content, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), card_(new QFrame(this)), buttonRow_(new QHBoxLayout) {
    if (parentWidget()) {
        // A QDialog is a window by default even with a parent; this flag makes it a plain child
        // drawn inside the host.
        setWindowFlags(Qt::Widget);
        parentWidget()->installEventFilter(this);
    }
    setWindowTitle(title);
    // Closing, also through accept() or reject(), deletes the dialog, so a caller must not use a
    // bare pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    card_->setObjectName(QStringLiteral("dialogCard"));
    card_->setMinimumWidth(280);

    auto* sheet = new QVBoxLayout(this);
    sheet->addWidget(card_, 0, Qt::AlignCenter);

    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(24, 20, 16, 12);
    layout->setSpacing(16);

    auto* titleLabel = new QLabel(title, card_);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = titleLabel->font();
    font.setPixelSize(18);
    font.setBold(true);
    titleLabel->setFont(font);
    layout->addWidget(titleLabel);

    if (!content.isEmpty()) {
        auto* contentLabel = new QLabel(content, card_);
        contentLabel->setObjectName(QStringLiteral("dialogContent"));
        contentLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(contentLabel);
    }

    // The stretch goes in first, so buttons added later gather at the right edge in the order they
    // were added.
    buttonRow_->addStretch(1);
    layout->addLayout(buttonRow_);
}

QPushButton* PageDialog::addButton(const QString& text) {
    auto* button = new QPushButton(text, card_);
    button->setFlat(true);
    // Buttons inside a QDialog are auto-default unless told otherwise, and Enter could then press
    // one that does not have the focus.
    button->setAutoDefault(false);
    buttonRow_->addWidget(button);
    return button;
}

QRect PageDialog::cardGeometry() const { return card_->geometry(); }

void PageDialog::open() {
    if (!parentWidget()) {
        QDialog::open();
        return;
    }
    // Placed before it is shown, so the dialog does not move itself to where
    // a window of its own would go, and laid out at once, so the card's place
    // is known to the notices placed around it.
    setGeometry(parentWidget()->rect());
    layout()->activate();
    // QDialog::open() is not reached in this mode, so the result is reset here.
    setResult(0);
    show();
    const QList<QPushButton*> buttons = card_->findChildren<QPushButton*>();
    if (!buttons.isEmpty()) {
        buttons.constFirst()->setFocus();
    }
}

void PageDialog::reject() {
    // The close event of QDialog ends up here as well as Escape, so a dialog that is not
    // dismissable stays open on either.
    if (dismissable_) {
        QDialog::reject();
    }
}

bool PageDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layout()->activate();
    }
    return QDialog::eventFilter(watched, event);
}

// Tab moves among the dialog's buttons only, never to the page beneath.
bool PageDialog::focusNextPrevChild(bool next) {
    const QList<QPushButton*> buttons = card_->findChildren<QPushButton*>();
    if (!parentWidget() || buttons.isEmpty()) {
        return QDialog::focusNextPrevChild(next);
    }
    const qsizetype count = buttons.size();
    qsizetype index = buttons.indexOf(qobject_cast<QPushButton*>(focusWidget()));
    // With three buttons, Tab from the last gives (2 + 1) % 3 = 0 and Backtab from the first gives
    // (0 + 2) % 3 = 2. Adding count - 1 instead of subtracting 1 keeps the sum from going
    // negative. When no button has the focus the index is -1, and the first one takes it.
    index = index < 0 ? 0 : (index + (next ? 1 : count - 1)) % count;
    buttons[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void PageDialog::paintEvent(QPaintEvent*) {
    if (!parentWidget()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), dimming);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(card_->geometry(), cardRadius, cardRadius);
}

}  // namespace nocturna
