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

// Shows the loading overlay for as long as it lives, and closes it however
// the work ends (return, early exit or exception), so no path can leave the
// window dimmed.
class LoadingGuard {
public:
    explicit LoadingGuard(Toast& toast, bool shown = true) : LoadingGuard(shown ? toast.showLoading() : nullptr) {}
    // Closes this overlay, or nothing when null.
    explicit LoadingGuard(std::shared_ptr<LoadingHandle> handle) : handle_(std::move(handle)) {}
    ~LoadingGuard() {
        if (handle_) {
            handle_->dismiss();
        }
    }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;

private:
    std::shared_ptr<LoadingHandle> handle_;
};

// Without a window (--once) the notices go to standard error.
class ConsoleToast final : public Toast {
public:
    void showText(const QString& text, bool centred = false) override;
    std::shared_ptr<LoadingHandle> showLoading() override;
};

}  // namespace nocturna
