#pragma once

#include <QWidget>
#include <memory>

class QStackedWidget;

namespace nocturna {

struct Runtime;
class ToastOverlay;

// The one frameless window: a stack of pages with the toast layer above
// them. The main page stays at the bottom for the whole run; the settings
// page is pushed on top of it and popped by its "戻る".
class AppWindow : public QWidget {
    Q_OBJECT

public:
    // The settings page it opens stores its folders in the run's preferences.
    explicit AppWindow(Runtime& runtime);
    ~AppWindow() override;

    // Puts the permanent main page at the bottom of the stack.
    void setHomePage(QWidget* page);
    void openFolderSettings();

    QStackedWidget* pages() const { return pages_; }
    const std::shared_ptr<ToastOverlay>& toast() const { return toast_; }

protected:
    // A close request from the system (Alt+F4, the task bar's close, the
    // window manager) minimises the window: the program keeps sending in the
    // background, and only the menu's 終了 ends it.
    void closeEvent(QCloseEvent* event) override;

private:
    Runtime& runtime_;
    QStackedWidget* pages_;
    std::shared_ptr<ToastOverlay> toast_;
};

// How the window first appears: in front, as when the user starts the
// program, or minimised without taking the focus from what the user is
// doing, as when it starts by itself at sign-in.
enum class WindowStart { inFront, minimised };

// The set-up of the window once it exists, in this order: largest size,
// smallest size, size (all 500 × 350, so it cannot be resized), the
// bottom-right corner of the screen's available area, the title, shown.
void setUpWindow(QWidget& window, WindowStart start = WindowStart::inFront);

}  // namespace nocturna
