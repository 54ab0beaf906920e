#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "app/pages/loading_overlay.h"
#include "app/platform/toast.h"

class QLabel;

namespace nocturna {

// The toast facility of the window: short texts shown above every page for a
// few seconds, and the loading overlay. Notices that arrive while earlier
// ones are still up are stacked, not drawn over each other. They stay above
// a dialog drawn in the window, clear of its card, so the reason for what
// the dialog asks can be read while it waits. When the window is gone the
// notices are dropped.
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

private:
    void placeTexts();

    // Context of the connections to the labels and of the watch on the
    // window, so none outlives this object.
    QObject guard_;
    QPointer<QWidget> host_;
    QPointer<LoadingOverlay> loading_;
    QList<QPointer<QLabel>> texts_;
    int displayMs_ = defaultDisplayMs;
};

}  // namespace nocturna
