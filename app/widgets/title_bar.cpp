/*
 * Builds the bar and moves the window by hand while the left button is held. A press stores the
 * pointer's offset from the window's corner, each move places the window so that the offset stays
 * the same, and a release clears it. The bar receives these events over its icon and title because
 * both let the mouse through.
 */
#include "app/widgets/title_bar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "app/widgets/app_texts.h"

namespace nocturna {

TitleBar::TitleBar(QWidget* parent) : QWidget(parent), minimiseButton_(new QToolButton(this)) {
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(barHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xee, 0xf1, 0xf5));
    setPalette(colours);
    // A child widget does not fill its background by default, so the window colour set above would
    // not show without this.
    setAutoFillBackground(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("titleIcon"));
    icon->setPixmap(applicationIcon().pixmap(20, 20));
    icon->setFixedSize(20, 20);

    auto* title = new QLabel(texts::appTitle, this);
    title->setObjectName(QStringLiteral("titleText"));
    QFont font = title->font();
    font.setPixelSize(12);
    title->setFont(font);
    // The label is part of the drag area: clicks pass through to the bar.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);

    minimiseButton_->setObjectName(QStringLiteral("minimiseButton"));
    minimiseButton_->setText(QStringLiteral("—"));
    minimiseButton_->setToolTip(texts::minimiseTip);
    minimiseButton_->setAutoRaise(true);
    minimiseButton_->setFixedSize(barHeight + 10, barHeight);
    // window() is looked up at the click, so the bar may be built before it is put into its
    // window.
    connect(minimiseButton_, &QToolButton::clicked, this, [this] { window()->showMinimized(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(minimiseButton_);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Pressed at (500, 310) with the frame at (480, 300), the offset is (20, 10); a move to
        // (600, 400) then puts the frame at (580, 390). Global positions are used because local
        // ones shift as the bar travels with the window.
        dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    // button() is empty for a move event, so the held button is read from buttons().
    if (dragOffset_ && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - *dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    dragOffset_.reset();
    QWidget::mouseReleaseEvent(event);
}

QIcon applicationIcon() {
    // Loaded at the first call and kept for later ones; the application object must exist by then,
    // since the directory is asked of it.
    static const QIcon icon(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/icon/app_icon.ico"));
    return icon;
}

}  // namespace nocturna
