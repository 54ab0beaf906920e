/*
 * Builds and clears away the surroundings of a UI test. SetUp() prepares a temporary home and a
 * configuration; openMainPage() then shows an application window whose page gets its actions from
 * recordingActions(), which note calls and answer logins from a queue instead of doing the work.
 * saveShot() writes pictures to the shots folder, and TearDown() removes windows and restores the
 * font before the home goes.
 */
#include "tests/ui/ui_fixture.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"

namespace nocturna::testing {

// windowHandle() is null until the widget has a native window of its own, so it is tested first.
bool isExposed(const QWidget& widget) { return widget.windowHandle() && widget.windowHandle()->isExposed(); }
namespace {

// A login that ends so: refused with 401, no reply for want of a
// connection, or 503.
QCoro::Task<LoginEnding> answerLogin(CloudClient& cloud, LoginEnding::Kind kind) {
    LoginEnding ending;
    ending.kind = kind;
    switch (kind) {
        case LoginEnding::Kind::loggedIn:
            ending.token = GetTokenModel(QStringLiteral("login-token"), QStringLiteral("access-token"));
            // A successful login also leaves its token with the cloud client, the same state
            // giveToken() sets up without a login.
            cloud.tokenModel = ending.token;
            break;
        case LoginEnding::Kind::refused:
            ending.status = 401;
            break;
        case LoginEnding::Kind::noReply:
            ending.noConnection = true;
            ending.reason = QStringLiteral("Connection refused");
            break;
        case LoginEnding::Kind::answeredOtherwise:
            ending.status = 503;
            break;
    }
    co_return ending;
}

QCoro::Task<bool> noPass() { co_return true; }

}  // namespace

void UiTest::SetUp() {
    applicationFont = QApplication::font();
    TempHome::SetUp();
    Configuration config;
    config.id = QStringLiteral("office-user");
    config.pw = QStringLiteral("s3cret-pass");
    context().setConfiguration(config);
}

void UiTest::TearDown() {
    window.reset();
    // Widgets a test left open (dialogs, menus) must not reach the next one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // deleteLater() keeps the pointers in this copied list valid; deleting at once could also
        // destroy a child dialog still to come.
        if (qobject_cast<QDialog*>(widget) || qobject_cast<QMenu*>(widget)) {
            widget->deleteLater();
        }
    }
    // Deferred deletions otherwise wait for an event loop; this carries them out before the next
    // test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::setFont(applicationFont);
    TempHome::TearDown();
}

MainPageActions UiTest::recordingActions() {
    MainPageActions actions;
    std::shared_ptr<RecordedActions> log = recorded;
    actions.getToken = [log, &cloud = cloud()](QString id, QString pw) {
        ++log->logins;
        log->credentials << id + ' ' + pw;
        // Answers are used up front to back, and an empty queue refuses: with only loggedIn
        // queued, the first login succeeds and a second gets 401.
        LoginEnding::Kind kind = LoginEnding::Kind::refused;
        if (!log->loginOutcomes.empty()) {
            kind = log->loginOutcomes.front();
            log->loginOutcomes.pop_front();
        }
        return answerLogin(cloud, kind);
    };
    // A coroutine lambda reaches its captures through the lambda object, not its own frame. This
    // body does not suspend, so it is done before the call returns; an added co_await would need
    // that object to live on.
    actions.diagnostics = [log]() -> QCoro::Task<> {
        ++log->windowsCMDs;
        co_return;
    };
    actions.unattendedStatePass = [log]() -> QCoro::Task<> {
        ++log->stateInfoPasses;
        co_return;
    };
    actions.processStateInfo = [] { return noPass(); };
    actions.exitProgram = [log](int code, QString) { log->exitCode = code; };
    return actions;
}

void UiTest::openMainPage() {
    window = std::make_unique<AppWindow>(runtime());
    setUpWindow(*window);
    page = new MainPage(runtime(), nullptr, recordingActions());
    window->setHomePage(page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void UiTest::saveShot(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(NOCTURNA_UI_SHOTS_DIR));
    ASSERT_TRUE(widget.grab().save(QStringLiteral(NOCTURNA_UI_SHOTS_DIR "/") + name + QStringLiteral(".png")))
        << name.toStdString();
}

void UiTest::saveShot(QWidget& window, QWidget& popup, const QString& name) {
    QPixmap shot = window.grab();
    {
        // The painter must end before the picture is saved, hence the scope. A pop-up is a window
        // of its own and missing from window.grab(), so it is drawn at its offset: window at (100,
        // 80) and pop-up at (140, 200) give (40, 120).
        QPainter painter(&shot);
        painter.drawPixmap(popup.mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), popup.grab());
    }
    QDir().mkpath(QStringLiteral(NOCTURNA_UI_SHOTS_DIR));
    ASSERT_TRUE(shot.save(QStringLiteral(NOCTURNA_UI_SHOTS_DIR "/") + name + QStringLiteral(".png")))
        << name.toStdString();
}

void UiTest::giveToken() {
    cloud().tokenModel = GetTokenModel(QStringLiteral("login-token"), QStringLiteral("access-token"));
}

}  // namespace nocturna::testing
