#include "app/pages/toast_overlay.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/pages/loading_overlay.h"
#include "app/pages/page_dialog.h"
#include "app/pages/toast_text.h"

namespace nocturna {
namespace {

constexpr int margin = 20;
constexpr int gap = 8;
constexpr int paddingX = 14;
constexpr int paddingY = 8;
constexpr char centredProperty[] = "nocturnaCentred";

QLabel* makeTextLabel(QWidget* host, const QString& text, bool centred) {
    auto* label = new ToastText(text, host);
    label->setObjectName(QStringLiteral("toastText"));
    label->setProperty(centredProperty, centred);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // As wide as the text needs, wrapped only when it would not fit the window.
    const int widest = host->width() - 2 * margin - 2 * paddingX;
    const QRect textBox = label->fontMetrics().boundingRect(QRect(0, 0, widest, host->height()),
                                                            Qt::AlignCenter | Qt::TextWordWrap, text);
    label->setFixedSize(textBox.width() + 2 * paddingX + 2, textBox.height() + 2 * paddingY + 2);
    return label;
}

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

// The card of a dialog open in the window: the centred notices keep clear of
// it so that neither hides the other.
std::optional<QRect> openDialogCard(const QWidget& host) {
    for (const PageDialog* dialog : host.findChildren<PageDialog*>()) {
        if (dialog->isVisible()) {
            const QRect card = dialog->cardGeometry();
            return QRect(dialog->mapTo(&host, card.topLeft()), card.size());
        }
    }
    return std::nullopt;
}

// Where the stack of centred notices begins: its first notice in the middle
// of the window, or, while a dialog is open, under its card (else above it,
// else as low as the stack fits).
int centredStackTop(const QRect& area, int firstHeight, int stackHeight, const std::optional<QRect>& card) {
    if (!card) {
        return area.center().y() - firstHeight / 2;
    }
    if (card->bottom() + gap + stackHeight <= area.bottom() - margin) {
        return card->bottom() + gap;
    }
    if (card->top() - gap - stackHeight >= area.top() + margin) {
        return card->top() - gap - stackHeight;
    }
    return area.bottom() - margin - stackHeight;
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
    QLabel* label = makeTextLabel(host_, text, centred);
    texts_.append(label);
    // Queued: a label may go with its window, which must not be laid out
    // while it is being torn down.
    QObject::connect(
        label, &QObject::destroyed, &guard_, [this] { placeTexts(); }, Qt::QueuedConnection);
    QTimer::singleShot(displayMs_, label, &QObject::deleteLater);
    placeTexts();
    label->show();
}

std::shared_ptr<LoadingHandle> ToastOverlay::showLoading() {
    if (!loading_) {
        return std::make_shared<LoadingHandle>([] {});
    }
    loading_->acquire();
    // Texts stay readable above the dimmed layer.
    for (const QPointer<QLabel>& label : std::as_const(texts_)) {
        if (label) label->raise();
    }
    QPointer<LoadingOverlay> overlay = loading_;
    return std::make_shared<LoadingHandle>([overlay] {
        if (overlay) overlay->release();
    });
}

QList<QLabel*> ToastOverlay::visibleTexts() const {
    QList<QLabel*> shown;
    for (const QPointer<QLabel>& label : texts_) {
        if (label) shown.append(label);
    }
    return shown;
}

void ToastOverlay::placeTexts() {
    texts_.removeIf([](const QPointer<QLabel>& label) { return label.isNull(); });
    if (!host_) {
        return;
    }
    const QRect area = host_->rect();
    // Bottom notices grow upwards from the lower edge, newest lowest; centred
    // ones grow downwards from the middle, newest lowest. All of them are
    // raised above everything else in the window.
    QList<QLabel*> centred;
    int bottom = area.bottom() - margin;
    for (auto it = texts_.crbegin(); it != texts_.crend(); ++it) {
        QLabel* label = *it;
        if (label->property(centredProperty).toBool()) {
            centred.prepend(label);
            continue;
        }
        bottom -= label->height();
        label->move(area.center().x() - label->width() / 2, bottom);
        bottom -= gap;
        label->raise();
    }
    if (centred.isEmpty()) {
        return;
    }
    int stackHeight = gap * int(centred.size() - 1);
    for (const QLabel* label : std::as_const(centred)) {
        stackHeight += label->height();
    }
    int top = centredStackTop(area, centred.constFirst()->height(), stackHeight, openDialogCard(*host_));
    for (QLabel* label : std::as_const(centred)) {
        label->move(area.center().x() - label->width() / 2, top);
        top += label->height() + gap;
        label->raise();
    }
}

}  // namespace nocturna
