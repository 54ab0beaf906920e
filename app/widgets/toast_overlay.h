#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "app/platform/toast.h"
#include "app/widgets/loading_overlay.h"

class QLabel;

namespace nocturna {

class ToastText;

// The toast facility of the window: short texts shown above every page for a
// few seconds, and the loading overlay. A text that is already up is counted
// on its notice rather than shown twice. Notices are placed in the free room
// of the page, clear of its buttons, fields, title bar and status line, and
// of each other; an older one that finds no room any more goes early. They
// stay above a dialog drawn in the window, clear of its card, so the reason
// for what the dialog asks can be read while it waits. When the window is
// gone the notices are dropped.
class ToastOverlay final : public Toast {
public:
    static constexpr int defaultDisplayMs = 3000;

    explicit ToastOverlay(QWidget* host);
    ~ToastOverlay() override;

    void showText(const QString& text, bool centred = false) override;
    std::shared_ptr<LoadingHandle> showLoading() override;

    void setDisplayMs(int milliseconds) { displayMs_ = milliseconds; }
    // The notices on screen now, oldest first; for tests and screenshots.
    QList<QLabel*> visibleTexts() const;
    LoadingOverlay* loadingOverlay() const { return loading_; }
    // Places the notices again; after the page shown changed.
    void placeTexts();

private:
    // Context of the connections to the labels and of the watch on the
    // window, so none outlives this object.
    QObject guard_;
    QPointer<QWidget> host_;
    QPointer<LoadingOverlay> loading_;
    QList<QPointer<ToastText>> texts_;
    int displayMs_ = defaultDisplayMs;
};

}  // namespace nocturna
