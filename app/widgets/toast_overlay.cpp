#include "app/widgets/toast_overlay.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/widgets/loading_overlay.h"
#include "app/widgets/page_dialog.h"
#include "app/widgets/sync_status_line.h"
#include "app/widgets/title_bar.h"
#include "app/widgets/toast_text.h"

namespace nocturna {
namespace {

constexpr int margin = 20;
constexpr int gap = 8;

// Tells the overlay when its window gains a child, such as a dialog drawn in
// the window, which would otherwise cover the notices shown before it.
class ChildWatcher : public QObject {
public:
    ChildWatcher(QObject* parent, std::function<void()> childAdded)
        : QObject(parent), childAdded_(std::move(childAdded)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            childAdded_();
        }
        return false;
    }

private:
    std::function<void()> childAdded_;
};

QRect inHost(const QWidget& widget, const QWidget& host) {
    return QRect(widget.mapTo(&host, QPoint(0, 0)), widget.size());
}

// The card of a dialog open in the window.
std::optional<QRect> openDialogCard(const QWidget& host) {
    for (const PageDialog* dialog : host.findChildren<PageDialog*>()) {
        if (dialog->isVisible()) {
            const QRect card = dialog->cardGeometry();
            return QRect(dialog->mapTo(&host, card.topLeft()), card.size());
        }
    }
    return std::nullopt;
}

bool mustStayReadable(const QWidget& widget) {
    return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
           qobject_cast<const TitleBar*>(&widget) || qobject_cast<const SyncStatusLine*>(&widget);
}

// What no notice may cover: while a dialog is open its card (the page under
// it is dimmed and out of use), else the page's controls, title bar and
// status line.
QList<QRect> keptClear(const QWidget& host) {
    if (const std::optional<QRect> card = openDialogCard(host)) {
        return {*card};
    }
    QList<QRect> kept;
    for (const QWidget* widget : host.findChildren<QWidget*>()) {
        if (!widget->isWindow() && widget->isVisible() && mustStayReadable(*widget)) {
            kept.append(inHost(*widget, host));
        }
    }
    return kept;
}

// The first place for a plate of `size`, horizontally centred, that keeps a
// gap to everything taken: from the lower edge upwards, or, for centred
// notices, from the middle outwards (below first).
std::optional<QRect> freePlace(const QRect& area, const QSize& size, const QList<QRect>& taken, bool fromMiddle) {
    const int x = area.center().x() - size.width() / 2;
    const int highest = area.top() + margin;
    const int lowest = area.bottom() + 1 - margin - size.height();
    const auto placeAt = [&](int y) -> std::optional<QRect> {
        const QRect place(x, y, size.width(), size.height());
        if (y < highest || y > lowest) {
            return std::nullopt;
        }
        for (const QRect& other : taken) {
            if (place.intersects(other.adjusted(-gap, -gap, gap, gap))) {
                return std::nullopt;
            }
        }
        return place;
    };
    if (!fromMiddle) {
        for (int y = lowest; y >= highest; --y) {
            if (const std::optional<QRect> place = placeAt(y)) return place;
        }
        return std::nullopt;
    }
    const int middle = area.center().y() - size.height() / 2;
    for (int distance = 0; distance <= area.height(); ++distance) {
        for (const int y : {middle + distance, middle - distance}) {
            if (const std::optional<QRect> place = placeAt(y)) return place;
        }
    }
    return std::nullopt;
}

}  // namespace

ToastOverlay::ToastOverlay(QWidget* host) : host_(host), loading_(new LoadingOverlay(host)) {
    // Placed again once the new child is shown, so the notices end up above it.
    host->installEventFilter(
        new ChildWatcher(&guard_, [this] { QTimer::singleShot(0, &guard_, [this] { placeTexts(); }); }));
}

ToastOverlay::~ToastOverlay() = default;

void ToastOverlay::showText(const QString& text, bool centred) {
    if (!host_) {
        return;
    }
    for (const QPointer<ToastText>& shown : std::as_const(texts_)) {
        if (shown && shown->baseText() == text && shown->centred() == centred) {
            shown->repeat();
            placeTexts();
            return;
        }
    }
    auto* label = new ToastText(text, centred, displayMs_, host_);
    texts_.append(label);
    // Queued: a label may go with its window, which must not be laid out
    // while it is being torn down.
    QObject::connect(
        label, &QObject::destroyed, &guard_, [this] { placeTexts(); }, Qt::QueuedConnection);
    placeTexts();
    label->show();
}

std::shared_ptr<LoadingHandle> ToastOverlay::showLoading() {
    if (!loading_) {
        return std::make_shared<LoadingHandle>([] {});
    }
    loading_->acquire();
    // Texts stay readable above the dimmed layer.
    for (const QPointer<ToastText>& label : std::as_const(texts_)) {
        if (label) label->raise();
    }
    QPointer<LoadingOverlay> overlay = loading_;
    return std::make_shared<LoadingHandle>([overlay] {
        if (overlay) overlay->release();
    });
}

QList<QLabel*> ToastOverlay::visibleTexts() const {
    QList<QLabel*> shown;
    for (const QPointer<ToastText>& label : texts_) {
        // One that found no room is hidden until its deletion comes round.
        if (label && !label->isHidden()) shown.append(label);
    }
    return shown;
}

void ToastOverlay::placeTexts() {
    texts_.removeIf([](const QPointer<ToastText>& label) { return label.isNull(); });
    if (!host_) {
        return;
    }
    const QRect area = host_->rect();
    const int widest = area.width() - 2 * margin;
    QList<QRect> taken = keptClear(*host_);
    // Bottom notices first, newest lowest; then the centred ones, oldest
    // nearest the middle. The newest notice always gets a place: cut to one
    // line if it must, over the page only where no room is left at all.
    QList<ToastText*> order;
    for (auto it = texts_.crbegin(); it != texts_.crend(); ++it) {
        if (!(*it)->centred()) order.append(*it);
    }
    for (ToastText* label : std::as_const(texts_)) {
        if (label->centred()) order.append(label);
    }
    ToastText* newest = texts_.isEmpty() ? nullptr : texts_.constLast().data();
    for (ToastText* label : std::as_const(order)) {
        label->fit(widest, false);
        std::optional<QRect> place = freePlace(area, label->size(), taken, label->centred());
        if (!place && label == newest) {
            label->fit(widest, true);
            place = freePlace(area, label->size(), taken, label->centred());
            if (!place) {
                place = freePlace(area, label->size(), {}, label->centred());
            }
        }
        if (!place) {
            label->hide();
            label->deleteLater();
            continue;
        }
        label->setGeometry(*place);
        label->raise();
        taken.append(*place);
    }
}

}  // namespace nocturna
