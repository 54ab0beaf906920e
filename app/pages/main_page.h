#pragma once

#include <qcoro/qcorotask.h>

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "app/pages/main_page_actions.h"
#include "app/widgets/page_dialog.h"

class QPushButton;

namespace nocturna {

class SyncButtonPanel;
struct Runtime;

// The main page: title bar, the "設定" menu, the sync panel and under it the
// status of the last syncs. When created it logs in, runs the network
// diagnostics once and keeps a one-second clock that runs them again at
// midnight and noon. What it starts goes to the run's window tasks, which
// the end of the run waits for.
class MainPage : public QWidget {
    Q_OBJECT

public:
    explicit MainPage(Runtime& runtime, QWidget* parent = nullptr, MainPageActions actions = {});

    QPushButton* settingsButton() const { return settingsButton_; }
    SyncButtonPanel* syncView() const { return syncView_; }
    // The menu while it is open, the dialogs while they are shown.
    QMenu* openMenu() const { return menu_; }
    PageDialog* noTokenDialog() const { return noTokenDialog_; }
    PageDialog* versionDialog() const { return versionDialog_; }

    // One tick of the clock: starts the diagnostics at 00:00:00 and 12:00:00.
    void clockTick();

Q_SIGNALS:
    // "フォルダ設定" was chosen; the window opens the settings page on top.
    void folderSettingsRequested();

private:
    void initState();
    // `askedByUser`: the retry of the no-token dialog.
    QCoro::Task<> login_(bool askedByUser);
    // A login of the page that left no token: nothing, when it had no
    // credentials to send.
    void showLoginFailure_(const std::optional<LoginEnding>& ending);
    void showNoTokenView_();
    void closeNoTokenView_();
    // One dialog at a time: a refused renewal of every pass asks only once.
    bool noTokenDialogShown() const;
    void showMenu();
    void onMenuChosen(const QString& value);
    void showVersionDialog();

    Runtime& runtime_;
    MainPageActions actions_;
    QPushButton* settingsButton_;
    SyncButtonPanel* syncView_;
    QTimer clock_;
    QPointer<QMenu> menu_;
    QPointer<PageDialog> noTokenDialog_;
    QPointer<PageDialog> versionDialog_;
};

}  // namespace nocturna
