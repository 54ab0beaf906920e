#pragma once

#include "app/platform/toast.h"

#include <QString>

#include <memory>

namespace nocturna {

// Something the user is told of as it happens. It names what happened; the
// words are chosen by whoever shows it.
struct Notice {
    enum class Kind {
        // A reply whose status is neither 200 nor 201: `status`.
        unusualStatus,
        // A request without a reply: no connection, or a fault of our own;
        // `detail` is its message.
        requestFailed,
        // A request refused with a reply: `status`, and its body as text,
        // secrets masked, in `detail`.
        requestRefused,
        // The record of sent items, `detail`, is damaged: nothing is sent.
        recordDamaged,
        // The record, `detail`, cannot be written: nothing is sent.
        recordUnwritable,
        // New sleep logs were delivered.
        sleepLogsRegistered,
        // The record's folder cannot be found at start: `detail` says why.
        recordFolderUnusable,
        // The record cannot be opened at start: `detail` says why.
        recordNotOpened,
    };
    Kind kind;
    QString detail;
    int status = 0;
};

// Whoever shows the notices of a run: the window, or standard error without
// one.
class NoticeListener {
public:
    virtual ~NoticeListener() = default;
    virtual void show(const Notice& notice) = 0;
    // Work the user waits for began; it ended when the handle is dismissed.
    virtual std::shared_ptr<LoadingHandle> workBegan() = 0;
};

// Where the core reports its notices. One per run; until someone listens,
// the notices go nowhere. Lives on the event-loop thread.
class NoticeBoard {
public:
    void listen(std::shared_ptr<NoticeListener> listener) { listener_ = std::move(listener); }
    void tell(const Notice& notice) const {
        if (listener_) {
            listener_->show(notice);
        }
    }

    // Says that work the user waits for began; it ends when the handle is
    // dismissed (a LoadingGuard does so however the work ends). Null while
    // nobody listens.
    std::shared_ptr<LoadingHandle> workBegan() const { return listener_ ? listener_->workBegan() : nullptr; }

private:
    std::shared_ptr<NoticeListener> listener_;
};

}  // namespace nocturna
