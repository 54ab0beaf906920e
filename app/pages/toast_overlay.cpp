#include "app/pages/toast_overlay.h"

#include <QLabel>
#include <QTimer>

#include "app/pages/loading_overlay.h"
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

}  // namespace

ToastOverlay::ToastOverlay(QWidget* host) : host_(host), loading_(new LoadingOverlay(host)) {}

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
    // ones grow downwards from the middle, newest lowest.
    int bottom = area.bottom() - margin;
    int centreTop = area.center().y();
    for (auto it = texts_.crbegin(); it != texts_.crend(); ++it) {
        QLabel* label = *it;
        if (label->property(centredProperty).toBool()) {
            continue;
        }
        bottom -= label->height();
        label->move(area.center().x() - label->width() / 2, bottom);
        bottom -= gap;
        label->raise();
    }
    for (const QPointer<QLabel>& label : std::as_const(texts_)) {
        if (!label->property(centredProperty).toBool()) {
            continue;
        }
        if (centreTop == area.center().y()) {
            centreTop -= label->height() / 2;
        }
        label->move(area.center().x() - label->width() / 2, centreTop);
        centreTop += label->height() + gap;
        label->raise();
    }
}

}  // namespace nocturna
