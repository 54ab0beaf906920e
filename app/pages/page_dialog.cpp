/*
 * Stacks a title, optional content and a button row, to which callers append buttons after
 * construction. Escape and the window's close both arrive in reject(), where the dismissable flag
 * can stop them; accept() does not pass through it.
 */
#include "app/pages/page_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nocturna {

PageDialog::PageDialog(const QString& title, const QString& content, QWidget* parent)
    : QDialog(parent), buttonRow_(new QHBoxLayout) {
    setWindowTitle(title);
    // The dialog deletes itself once closed, so whoever keeps a pointer to it needs a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 16, 12);
    layout->setSpacing(16);

    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = titleLabel->font();
    font.setPixelSize(18);
    font.setBold(true);
    titleLabel->setFont(font);
    layout->addWidget(titleLabel);

    if (!content.isEmpty()) {
        auto* contentLabel = new QLabel(content, this);
        contentLabel->setObjectName(QStringLiteral("dialogContent"));
        contentLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(contentLabel);
    }

    // The stretch comes first and takes the spare width, which pushes later buttons to the right
    // in the order they were added.
    buttonRow_->addStretch(1);
    layout->addLayout(buttonRow_);
}

QPushButton* PageDialog::addButton(const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setFlat(true);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one.
    button->setAutoDefault(false);
    buttonRow_->addWidget(button);
    return button;
}

void PageDialog::reject() {
    if (dismissable_) {
        QDialog::reject();
    }
}

}  // namespace nocturna
