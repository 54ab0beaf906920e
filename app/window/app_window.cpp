/*
 * Builds the fixed-size frameless window around a stack of pages and a toast layer, and turns
 * close requests into minimising. The main page sits at index 0; a new settings page is made for
 * each visit, added on top and destroyed once it asks to close. A change of page makes the overlay
 * work out again what can be reached and where notices go, so pages hand it the controls that must
 * stay usable while it waits.
 */
#include "app/window/app_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "app/logs/log_files.h"
#include "app/pages/folder_settings_page.h"
#include "app/pages/main_page.h"
#include "app/startup/runtime.h"
#include "app/widgets/app_texts.h"
#include "app/widgets/loading_overlay.h"
#include "app/widgets/title_bar.h"
#include "app/widgets/toast_overlay.h"

namespace nocturna {
namespace {

constexpr QSize windowSize(500, 350);

}  // namespace

AppWindow::AppWindow(Runtime& runtime) : runtime_(runtime), pages_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("appWindow"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setWindowIcon(applicationIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    // Created after the pages so that its layers sit above them.
    toast_ = std::make_shared<ToastOverlay>(this);
    // Where notices find room, and what is reachable under a waiting overlay,
    // depend on the page shown.
    connect(pages_, &QStackedWidget::currentChanged, this, [this] {
        toast_->loadingOverlay()->updateReach();
        toast_->placeTexts();
    });
}

AppWindow::~AppWindow() = default;

void AppWindow::closeEvent(QCloseEvent* event) {
    // An accepted close event would hide the window, and by default Qt ends the application when
    // its last window closes.
    event->ignore();
    showMinimized();
    runtime_.logs.write(QStringLiteral("Close request from the system: the window was minimised and the program goes "
                                       "on; 終了 in the menu ends it"),
                        category::manualProcessInfo);
}

void AppWindow::setHomePage(QWidget* page) {
    // Index 0 pushes pages already in the stack up by one, so this one ends at the bottom whenever
    // it is set. The stack takes ownership of it.
    pages_->insertWidget(0, page);
    pages_->setCurrentIndex(0);
    // Another kind of widget is shown too, but gets no link to the settings and no reachable
    // controls.
    if (auto* sensorPage = qobject_cast<MainPage*>(page)) {
        connect(sensorPage, &MainPage::folderSettingsRequested, this, &AppWindow::openFolderSettings);
        toast_->loadingOverlay()->keepReachable(sensorPage->findChild<TitleBar*>());
        toast_->loadingOverlay()->keepReachable(sensorPage->settingsButton());
    }
}

void AppWindow::openFolderSettings() {
    auto* settings = new FolderSettingsPage(runtime_, pages_);
    pages_->addWidget(settings);
    // Registered before the page becomes current, because that switch runs updateReach().
    toast_->loadingOverlay()->keepReachable(settings->findChild<TitleBar*>());
    toast_->loadingOverlay()->keepReachable(settings->backButton());
    pages_->setCurrentWidget(settings);
    connect(settings, &FolderSettingsPage::closeRequested, this, [this, settings] {
        // Removal only hides the page and leaves it a child of the stack, so it has to be deleted
        // as well. The deletion is deferred because the page is still emitting closeRequested.
        pages_->removeWidget(settings);
        settings->deleteLater();
    });
}

void setUpWindow(QWidget& window, WindowStart start) {
    window.setMaximumSize(windowSize);
    window.setMinimumSize(windowSize);
    window.resize(windowSize);
    // The available area leaves out task bars. With an area of 1920 × 1040 at 0,0 the window's
    // top-left corner goes to 1420,690. Without a screen the position is left alone.
    if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
        window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignRight | Qt::AlignBottom, windowSize,
                                        screen->availableGeometry())
                        .topLeft());
    }
    window.setWindowTitle(texts::appTitle);
    // Shown minimised for the first time, a window is not activated either;
    // restored later, it takes the place set above.
    if (start == WindowStart::minimised) {
        window.showMinimized();
    } else {
        window.show();
    }
}

}  // namespace nocturna
