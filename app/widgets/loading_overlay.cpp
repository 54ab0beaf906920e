/*
 * Covers the host with a dimmed layer and a turning spinner while at least one holder remains.
 * acquire() and release() count the holders: the first shows the layer and starts the timer, the
 * last stops and hides it. Each timer tick advances the step and asks for a repaint. The mask is
 * worked out from the overlay's current size, so acquiring and a host resize both set the geometry
 * first and the mask after it.
 */
#include "app/widgets/loading_overlay.h"

#include <QEvent>
#include <QPainter>

namespace nocturna {
namespace {

constexpr int spinnerDots = 12;
constexpr int spinnerRadius = 18;

}  // namespace

LoadingOverlay::LoadingOverlay(QWidget* host) : QWidget(host) {
    setObjectName(QStringLiteral("loadingOverlay"));
    hide();
    setGeometry(host->rect());
    host->installEventFilter(this);
    // Twelve steps of 80 ms make one turn in 960 ms.
    spin_.setInterval(80);
    connect(&spin_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spinnerDots;
        update();
    });
}

void LoadingOverlay::acquire() {
    if (holders_++ == 0) {
        setGeometry(parentWidget()->rect());
        updateReach();
        show();
        raise();
        spin_.start();
    }
}

void LoadingOverlay::release() {
    // A release without a holder is ignored; a negative count would keep the next acquire() from
    // showing the layer.
    if (holders_ == 0) {
        return;
    }
    if (--holders_ == 0) {
        spin_.stop();
        hide();
    }
}

void LoadingOverlay::keepReachable(QWidget* widget) {
    reachable_.append(widget);
    updateReach();
}

void LoadingOverlay::updateReach() {
    // Outside its mask the overlay neither draws nor takes clicks: they go to
    // the widget under it.
    QRegion covered(rect());
    for (const QPointer<QWidget>& widget : std::as_const(reachable_)) {
        // The pointer is null once the widget is deleted. mapTo() needs the overlay's parent to be
        // an ancestor of the widget.
        if (widget && widget->isVisibleTo(parentWidget())) {
            covered -= QRect(widget->mapTo(parentWidget(), QPoint(0, 0)), widget->size());
        }
    }
    setMask(covered);
}

bool LoadingOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        updateReach();
    }
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
    painter.translate(rect().center());
    painter.setPen(Qt::NoPen);
    for (int dot = 0; dot < spinnerDots; ++dot) {
        // The dot at the current step is brightest; the others fade behind it.
        const int age = (step_ - dot + spinnerDots) % spinnerDots;
        // Age runs from 0 to 11, so alpha runs from 255 down to 57. At step 2, dot 2 has age 0 and
        // dot 3 has age (2 - 3 + 12) % 12 = 11.
        painter.setBrush(QColor(255, 255, 255, 255 - age * 18));
        painter.save();
        painter.rotate(dot * 360.0 / spinnerDots);
        painter.drawEllipse(QPointF(0, -spinnerRadius), 3.5, 3.5);
        painter.restore();
    }
}

}  // namespace nocturna
