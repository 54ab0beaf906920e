#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace nocturna {

// Closes one loading overlay. Dismissing it a second time does nothing.
class LoadingHandle {
public:
    explicit LoadingHandle(std::function<void()> close) : close_(std::move(close)) {}
    void dismiss() {
        if (close_) {
            auto close = std::move(close_);
            close_ = nullptr;
            close();
        }
    }

private:
    std::function<void()> close_;
};

// Short notices to the user and the dimmed loading overlay.
class Toast {
public:
    virtual ~Toast() = default;
    virtual void showText(const QString& text, bool centred = false) = 0;
    virtual std::shared_ptr<LoadingHandle> showLoading() = 0;
};

// Without a window (--once) the notices go to standard error.
class ConsoleToast final : public Toast {
public:
    void showText(const QString& text, bool centred = false) override;
    std::shared_ptr<LoadingHandle> showLoading() override;
};

}  // namespace nocturna
