#pragma once

#include "app/outcome/notice_board.h"
#include "app/platform/toast.h"

#include <memory>

namespace nocturna {

// Shows each notice in its words on a toast, and work the user waits for as
// its loading overlay.
class ToastNotices final : public NoticeListener {
public:
    explicit ToastNotices(std::shared_ptr<Toast> toast) : toast_(std::move(toast)) {}
    void show(const Notice& notice) override;
    std::shared_ptr<LoadingHandle> workBegan() override { return toast_->showLoading(); }

private:
    std::shared_ptr<Toast> toast_;
};

}  // namespace nocturna
