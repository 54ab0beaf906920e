#include "app/pages/main_page.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/cloud/cloud_client.h"
#include "app/logs/log_categories.h"
#include "app/logs/log_files.h"
#include "app/outcome/sync_outcomes.h"
#include "app/pages/main_menu.h"
#include "app/pages/sync_button_panel.h"
#include "app/platform/seams.h"
#include "app/startup/startup_sequence.h"
#include "app/widgets/app_texts.h"
#include "app/widgets/outlined_button.h"
#include "app/widgets/page_dialog.h"
#include "app/widgets/sync_status_line.h"
#include "app/widgets/title_bar.h"

namespace nocturna {
namespace {

// The menu opens at the window's left edge just under the "設定" button.
constexpr int menuTop = 66;

bool isDiagnosticsTime(const QTime& time) {
    return (time.hour() == 0 || time.hour() == 12) && time.minute() == 0 && time.second() == 0;
}

}  // namespace

MainPage::MainPage(Runtime& runtime, QWidget* parent, MainPageActions actions)
    : QWidget(parent),
      runtime_(runtime),
      actions_(actions.withDefaults(runtime)),
      settingsButton_(new OutlinedButton(texts::settingsButton, this)),
      syncView_(new SyncButtonPanel(runtime.services, runtime.windowTasks, this, actions_.processStateInfo)) {
    setObjectName(QStringLiteral("sensorPage"));
    settingsButton_->setObjectName(QStringLiteral("settingsButton"));
    connect(settingsButton_, &QPushButton::clicked, this, &MainPage::showMenu);

    auto* settingsRow = new QHBoxLayout;
    settingsRow->setContentsMargins(12, 6, 12, 0);
    settingsRow->addWidget(settingsButton_);
    settingsRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBar(this));
    layout->addLayout(settingsRow);
    layout->addWidget(syncView_, 1);
    auto* status = new SyncStatusLine(runtime.outcomes, this);
    status->setContentsMargins(12, 0, 12, 10);
    layout->addWidget(status);

    initState();
}

void MainPage::initState() {
    // Whoever logged in (a pass renewing a refused token, a timer finding
    // none, the user): a refused id or password needs the user, as after a
    // refused first login, and a login that got a token ends that need.
    LoginRenewal& logins = runtime_.cloud.loginRenewal;
    connect(&logins, &LoginRenewal::refused, this, [this] {
        if (!noTokenDialogShown()) {
            showNoTokenView_();
        }
    });
    connect(&logins, &LoginRenewal::loggedIn, this, &MainPage::closeNoTokenView_);
    runtime_.windowTasks.adopt(login_(false));
    runtime_.windowTasks.adopt(actions_.diagnostics());
    clock_.setInterval(1000);
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, &MainPage::clockTick);
    clock_.start();
}

void MainPage::clockTick() {
    if (isDiagnosticsTime(runtime_.seams.clock().now().time())) {
        runtime_.windowTasks.adopt(actions_.diagnostics());
    }
}

QCoro::Task<> MainPage::login_(bool askedByUser) {
    QPointer<MainPage> self(this);
    const auto getToken = actions_.getToken;
    std::optional<LoginEnding> ending;
    try {
        const LoginCredentials credentials = loginCredentials(runtime_.context, runtime_.logs);
        // The page waits for the login: so does the user.
        const LoadingGuard loading(runtime_.seams.toast());
        ending = co_await getToken(credentials.id, credentials.pw);
    } catch (const std::exception& error) {
        // Without credentials no request is made; the page then holds no
        // token and offers the retry like any refused login.
        qCWarning(lcLogin, "login not possible: %s", error.what());
    }
    if (!self) {
        co_return;
    }
    const bool loggedIn = ending && *ending;
    if (loggedIn) {
        self->closeNoTokenView_();
    }
    // A token from an earlier login is kept, but one the user asked to
    // replace (the cloud refused it) is no reason to hide the failure.
    if (!loggedIn && (askedByUser || !self->runtime_.cloud.tokenModel)) {
        self->showLoginFailure_(ending);
        co_return;
    }
    if (!self->runtime_.cloud.tokenModel) {
        co_return;
    }
    self->update();
    self->runtime_.windowTasks.adopt(self->actions_.unattendedStatePass());
}

// Only a refusal, or no credentials to send, needs the user; a login without
// a reply is made again by the next cycle. A login that was made stands where
// the state pass that follows it would: the status line says why it failed.
void MainPage::showLoginFailure_(const std::optional<LoginEnding>& ending) {
    // A login the end of the run stopped failed by no fault of the cloud.
    if (runtime_.cloud.stopping()) {
        return;
    }
    if (ending) {
        const SyncFailure failure = syncFailureOf(*ending);
        runtime_.outcomes.record(SyncPass::stateInfo, outcomeNow(runtime_.seams.clock(), failure));
        if (failure.kind != SyncFailure::Kind::loginFailed) {
            return;
        }
    }
    if (!noTokenDialogShown()) {
        showNoTokenView_();
    }
}

bool MainPage::noTokenDialogShown() const { return noTokenDialog_ && noTokenDialog_->isVisible(); }

void MainPage::showNoTokenView_() {
    auto* dialog = new PageDialog(texts::noTokenTitle, QString(), this);
    dialog->setObjectName(QStringLiteral("noTokenDialog"));
    dialog->setDismissable(false);
    connect(dialog->addButton(texts::noTokenExit), &QPushButton::clicked, this, [this] {
        const QString reason = QStringLiteral("ツール終了 chosen in the login dialog");
        runtime_.logs.write(QStringLiteral("Application exit: ") + reason, category::manualProcessInfo);
        actions_.exitProgram(0, reason);
    });
    connect(dialog->addButton(texts::noTokenRetry), &QPushButton::clicked, this, [this, dialog] {
        dialog->accept();
        runtime_.windowTasks.adopt(login_(true));
    });
    noTokenDialog_ = dialog;
    dialog->open();
}

void MainPage::closeNoTokenView_() {
    if (noTokenDialogShown()) {
        noTokenDialog_->accept();
    }
}

void MainPage::showMenu() {
    if (menu_) {
        return;
    }
    QMenu* menu = buildMainMenu(this);
    menu_ = menu;
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { onMenuChosen(action->data().toString()); });
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(window()->mapToGlobal(QPoint(0, menuTop)));
}

void MainPage::onMenuChosen(const QString& value) {
    if (value == texts::menuFolderSettings) {
        Q_EMIT folderSettingsRequested();
    } else if (value == texts::menuExit) {
        const QString reason = QStringLiteral("終了 chosen from the menu");
        runtime_.logs.write(QStringLiteral("Application exit: ") + reason, category::manualProcessInfo);
        actions_.exitProgram(0, reason);
    } else if (value == texts::menuVersion) {
        showVersionDialog();
    }
}

void MainPage::showVersionDialog() {
    auto* dialog = new PageDialog(texts::versionTitle, texts::versionContent, this);
    dialog->setObjectName(QStringLiteral("versionDialog"));
    connect(dialog->addButton(texts::versionClose), &QPushButton::clicked, dialog, &QDialog::accept);
    versionDialog_ = dialog;
    dialog->open();
}

}  // namespace nocturna
