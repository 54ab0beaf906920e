/*
 * Drives the main page with simulated clicks, key presses and direct signals, then checks what it
 * set in motion: logins, state info passes, diagnostics, dialogs, the menu and the exit code. The
 * fixture's `recorded` is shared both ways: a test scripts `loginOutcomes` in it, and the counts
 * of what the page started are read back from it. Opening the page already makes the first login,
 * so outcomes, an earlier token, the configuration and the database have to be in place before
 * `openMainPage()`. Logins use up the scripted outcomes in order, the first on opening and later
 * ones on retries.
 */
#include <qcoro/qcorotimer.h>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"
#include "app/pages/folder_settings_page.h"
#include "app/pages/sync_button_panel.h"
#include "app/widgets/loading_overlay.h"
#include "app/widgets/page_dialog.h"
#include "app/widgets/sync_status_line.h"
#include "app/widgets/title_bar.h"
#include "app/widgets/toast_overlay.h"
#include "tests/support/wait_until.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

using namespace std::chrono_literals;

// The search is recursive and keeps the order of the child list, so comparing the result with a
// literal list checks the order of the buttons too.
QStringList buttonTexts(const QDialog& dialog) {
    QStringList texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        texts << button->text();
    }
    return texts;
}

// The text must match exactly; without a match the result is null.
QPushButton* buttonNamed(const QDialog& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// A missing label gives null, which `choose()` turns into a failed assertion naming the label.
QAction* entry(const QMenu& menu, const QString& label) {
    for (QAction* action : menu.actions()) {
        if (action->text() == label) return action;
    }
    return nullptr;
}

// Looks through the widgets of the whole application instead of asking the page, so a dialog that
// the page no longer points to but that is still on screen is counted as well. Hidden widgets are
// in the list too, hence the visibility check.
int visibleNoTokenDialogs() {
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QStringLiteral("トークン取得に失敗しました。")) ++count;
    }
    return count;
}

class MainPageTest : public UiTest {
protected:
    // Null when the click opened no menu. Otherwise it waits until the menu is on screen, because
    // `choose()` aims its click by the geometry of the entries.
    QMenu* openMenu() {
        QTest::mouseClick(page->settingsButton(), Qt::LeftButton);
        QMenu* menu = page->openMenu();
        if (menu) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        }
        return menu;
    }
    // Sends a real click to the middle of the entry instead of triggering the action, so a
    // disabled entry reacts as it would for a user. The menu must not be null. A failed assertion
    // here leaves only this helper, and the calling test runs on.
    void choose(QMenu* menu, const QString& label) {
        QAction* action = entry(*menu, label);
        ASSERT_NE(action, nullptr) << label.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
};

TEST_F(MainPageTest, SuccessfulLoginStartsOneStateInfoPassAndTheDiagnosticsOnce) {
    recorded->loginOutcomes = {LoginEnding::Kind::loggedIn};
    openMainPage();
    EXPECT_EQ(recorded->logins, 1);
    EXPECT_EQ(recorded->credentials, QStringList{QStringLiteral("office-user s3cret-pass")});
    EXPECT_EQ(recorded->stateInfoPasses, 1);
    // The failed login below expects the same count: the diagnostics do not depend on how the
    // login ends.
    EXPECT_EQ(recorded->windowsCMDs, 1);
    EXPECT_EQ(page->noTokenDialog(), nullptr);
    saveShot(*window, QStringLiteral("main_page"));
}

// No outcome is scripted here, and the login then fails in the way that asks the user.
TEST_F(MainPageTest, FailedLoginShowsTheTokenDialogAndStartsNoPass) {
    openMainPage();
    EXPECT_EQ(recorded->windowsCMDs, 1);
    EXPECT_EQ(recorded->stateInfoPasses, 0);
    PageDialog* dialog = page->noTokenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("トークン取得に失敗しました。"));
    // The title carries the whole message; the version dialog, in contrast, has a label of this
    // name.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogContent")), nullptr);
    EXPECT_EQ(buttonTexts(*dialog), (QStringList{QStringLiteral("ツール終了"), QStringLiteral("トークン再取得")}));
    // Escape does not leave the user without a token and without a choice.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    saveShot(*window, QStringLiteral("token_failure_dialog"));
}

TEST_F(MainPageTest, EachRetryClosesItsDialogAndIssuesExactlyOneLogin) {
    recorded->loginOutcomes = {LoginEnding::Kind::refused, LoginEnding::Kind::refused, LoginEnding::Kind::loggedIn};
    openMainPage();
    // A guarded pointer, because closing may delete the dialog. The check after the click accepts
    // both a deleted and a merely hidden one.
    QPointer<PageDialog> first = page->noTokenDialog();
    ASSERT_NE(first, nullptr);

    QTest::mouseClick(buttonNamed(*first, QStringLiteral("トークン再取得")), Qt::LeftButton);
    EXPECT_EQ(recorded->logins, 2);
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(visibleNoTokenDialogs(), 1);  // the second failure's own dialog
    EXPECT_EQ(recorded->stateInfoPasses, 0);

    QPointer<PageDialog> second = page->noTokenDialog();
    ASSERT_NE(second, nullptr);
    // The second failure must bring a new dialog, not show the first one again.
    ASSERT_NE(second, first);
    QTest::mouseClick(buttonNamed(*second, QStringLiteral("トークン再取得")), Qt::LeftButton);
    EXPECT_EQ(recorded->logins, 3);
    EXPECT_EQ(visibleNoTokenDialogs(), 0);
    EXPECT_EQ(recorded->stateInfoPasses, 1);
    // Three logins, yet still the single diagnostics run from opening the page: retries do not
    // repeat it.
    EXPECT_EQ(recorded->windowsCMDs, 1);
}

TEST_F(MainPageTest, ToolExitEndsWithCodeZeroWithoutClosingTheDialogFirst) {
    openMainPage();
    PageDialog* dialog = page->noTokenDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(buttonNamed(*dialog, QStringLiteral("ツール終了")), Qt::LeftButton);
    // The exit code is optional and stays empty until an exit is asked for, so this comparison
    // also fails when the click did nothing. The request is only recorded, which lets the test go
    // on and look at the dialog.
    EXPECT_EQ(recorded->exitCode, 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(recorded->logins, 1);
}

TEST_F(MainPageTest, FailedLoginAfterAnEarlierTokenStillStartsThePass) {
    // The token has to be there before the page opens. The unscripted login still fails, but the
    // held token is enough for the pass to start without asking the user.
    giveToken();
    openMainPage();
    EXPECT_EQ(recorded->logins, 1);
    EXPECT_EQ(recorded->stateInfoPasses, 1);
    EXPECT_EQ(page->noTokenDialog(), nullptr);
}

// A pass found the login token refused and logging in afresh failed too:
// the user is asked once, however many passes fail so, and a retry that
// fails asks again although the refused token is still held.
TEST_F(MainPageTest, AFailedLoginRenewalAsksTheUserOnceAndAFailedRetryAsksAgain) {
    // The first outcome is used on opening, the second by the first retry and the third by the
    // second retry.
    recorded->loginOutcomes = {LoginEnding::Kind::loggedIn, LoginEnding::Kind::refused, LoginEnding::Kind::loggedIn};
    openMainPage();
    ASSERT_EQ(page->noTokenDialog(), nullptr);

    // Emitted directly, as two failing passes would do. No login is made by this, so the count
    // stays at 1 and no scripted outcome is used up.
    Q_EMIT cloud().loginRenewal.refused();
    Q_EMIT cloud().loginRenewal.refused();
    EXPECT_EQ(visibleNoTokenDialogs(), 1);
    EXPECT_EQ(recorded->logins, 1);

    QTest::mouseClick(buttonNamed(*page->noTokenDialog(), QStringLiteral("トークン再取得")), Qt::LeftButton);
    EXPECT_EQ(recorded->logins, 2);
    EXPECT_EQ(visibleNoTokenDialogs(), 1);
    EXPECT_EQ(recorded->stateInfoPasses, 1);

    QTest::mouseClick(buttonNamed(*page->noTokenDialog(), QStringLiteral("トークン再取得")), Qt::LeftButton);
    EXPECT_EQ(recorded->logins, 3);
    EXPECT_EQ(visibleNoTokenDialogs(), 0);
    // One pass from opening the page and one from the successful second retry; the refused retry
    // between them added none.
    EXPECT_EQ(recorded->stateInfoPasses, 2);
}

// Only a login the cloud refused needs the user. One that got no reply or a
// server error is made again by the next cycle; the status line says why.
struct FirstLogin {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores only.
    const char* name;
    LoginEnding::Kind ending;
    bool asksTheUser;
    // A part of the status line's text in UTF-8, not necessarily the whole line.
    const char* status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `FirstLogin`. Without it a failure would print the raw bytes of the struct.
void PrintTo(const FirstLogin& login, std::ostream* out) { *out << login.name; }

class FirstLoginTest : public MainPageTest, public ::testing::WithParamInterface<FirstLogin> {};

TEST_P(FirstLoginTest, OnlyARefusalOpensTheTokenDialogAndTheStatusLineSaysWhy) {
    openDatabase();
    recorded->loginOutcomes = {GetParam().ending};
    openMainPage();
    EXPECT_EQ(visibleNoTokenDialogs(), GetParam().asksTheUser ? 1 : 0);
    EXPECT_EQ(recorded->stateInfoPasses, 0);
    const auto* status = page->findChild<SyncStatusLine*>();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().contains(QString::fromUtf8(GetParam().status))) << status->text().toStdString();
}

// The refused row also pins the label, date and time in front of the reason, while the other two
// match from the failure text on. The last argument names the runs by row, for example
// `MainPage/FirstLoginTest.OnlyARefusalOpensTheTokenDialogAndTheStatusLineSaysWhy/no_reply`.
INSTANTIATE_TEST_SUITE_P(MainPage, FirstLoginTest,
                         ::testing::Values(FirstLogin{"refused", LoginEnding::Kind::refused, true,
                                                      "センサー状態 3/5 10:00 失敗: ログイン失敗"},
                                           FirstLogin{"no_reply", LoginEnding::Kind::noReply, false,
                                                      "失敗: 接続できません"},
                                           FirstLogin{"server_error", LoginEnding::Kind::answeredOtherwise, false,
                                                      "失敗: サーバーエラー 503"}),
                         [](const ::testing::TestParamInfo<FirstLogin>& info) { return std::string(info.param.name); });

// However a login was made (a pass renewing a refused token, a timer finding
// none, the user's retry), the dialog follows how the latest one ended.
TEST_F(MainPageTest, TheTokenDialogOpensOnARefusalOnlyAndClosesItselfOnALaterLogin) {
    recorded->loginOutcomes = {LoginEnding::Kind::loggedIn};
    openMainPage();
    LoginRenewal& logins = cloud().loginRenewal;
    // Kind is left at its default and only a reason is set, which the page must not take for a
    // refusal.
    LoginEnding unanswered;
    unanswered.reason = QStringLiteral("Connection refused");
    logins.noteEnding(unanswered);
    EXPECT_EQ(visibleNoTokenDialogs(), 0);

    LoginEnding refused;
    refused.kind = LoginEnding::Kind::refused;
    refused.status = 401;
    // Noted twice to show that a second refusal adds no second dialog.
    logins.noteEnding(refused);
    logins.noteEnding(refused);
    EXPECT_EQ(visibleNoTokenDialogs(), 1);

    logins.noteEnding(LoginEnding::loggedInWith(GetTokenModel(QStringLiteral("t"), QStringLiteral("a"))));
    EXPECT_EQ(visibleNoTokenDialogs(), 0);
    // The endings were handed in directly, so the only login made is the one from opening the
    // page.
    EXPECT_EQ(recorded->logins, 1);
}

// The user's retry after a refusal got no reply: the dialog it closed stays
// closed, and the status line says the cloud could not be reached.
TEST_F(MainPageTest, ARetryWithoutAReplyLeavesTheDialogClosedAndSaysWhy) {
    openDatabase();
    recorded->loginOutcomes = {LoginEnding::Kind::refused, LoginEnding::Kind::noReply};
    openMainPage();
    ASSERT_NE(page->noTokenDialog(), nullptr);
    QTest::mouseClick(buttonNamed(*page->noTokenDialog(), QStringLiteral("トークン再取得")), Qt::LeftButton);
    EXPECT_EQ(recorded->logins, 2);
    EXPECT_EQ(visibleNoTokenDialogs(), 0);
    EXPECT_TRUE(page->findChild<SyncStatusLine*>()->text().contains(QStringLiteral("失敗: 接続できません")));
}

// The password the integrator corrected in the configuration file is the one
// the next login sends, without a restart.
TEST_F(MainPageTest, EachLoginReadsTheCredentialsFromTheConfigurationFileAfresh) {
    writeConfig(fullConfigJson());
    openMainPage();
    QByteArray corrected = fullConfigJson();
    // Relies on `fullConfigJson()` containing this password. If it did not, nothing would be
    // replaced and the comparison at the end would fail.
    corrected.replace("s3cret-pass", "corrected-pass");
    writeConfig(corrected);
    QTest::mouseClick(buttonNamed(*page->noTokenDialog(), QStringLiteral("トークン再取得")), Qt::LeftButton);
    EXPECT_EQ(recorded->credentials,
              (QStringList{QStringLiteral("office-user s3cret-pass"), QStringLiteral("office-user corrected-pass")}));
}

TEST_F(MainPageTest, MissingCredentialsMakeNoRequestAndOfferTheRetry) {
    // The password is left unset. The page then sends nothing, so the login count stays at 0, but
    // the dialog appears all the same and the diagnostics still run.
    Configuration config;
    config.id = QStringLiteral("office-user");
    context().setConfiguration(config);
    openMainPage();
    EXPECT_EQ(recorded->logins, 0);
    EXPECT_NE(page->noTokenDialog(), nullptr);
    EXPECT_EQ(recorded->windowsCMDs, 1);
}

TEST_F(MainPageTest, MenuEntriesInOrderWithTheirHeightsSizesAndValues) {
    openMainPage();
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The menu's top left corner belongs at the window's left edge, 66 pixels below its top; both
    // sides are compared in screen coordinates.
    EXPECT_EQ(menu->pos(), window->mapToGlobal(QPoint(0, 66)));

    // `value` is the data stored with the action. It equals the label except for the separator, an
    // ordinary disabled entry whose label has more dashes than its data.
    struct Expected {
        QString label;
        QString value;
        int height;
        int pixelSize;
        bool enabled;
    };
    const std::vector<Expected> expected = {
        {QStringLiteral("フォルダ設定"), QStringLiteral("フォルダ設定"), 24, 12, true},
        {QStringLiteral("バージョン情報"), QStringLiteral("バージョン情報"), 24, 12, true},
        {QStringLiteral("---------------------"), QStringLiteral("-------------"), 10, 10, false},
        {QStringLiteral("終了"), QStringLiteral("終了"), 24, 12, true},
    };
    const QList<QAction*> actions = menu->actions();
    // Must stop the test on a mismatch, since the loop uses the index of `expected` to read
    // `actions`.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].label.toStdString());
        EXPECT_EQ(actions[i]->text(), expected[i].label);
        EXPECT_EQ(actions[i]->data().toString(), expected[i].value);
        EXPECT_EQ(menu->actionGeometry(actions[i]).height(), expected[i].height);
        EXPECT_EQ(actions[i]->font().pixelSize(), expected[i].pixelSize);
        EXPECT_EQ(actions[i]->isEnabled(), expected[i].enabled);
    }
    saveShot(*menu, QStringLiteral("main_menu"));
}

TEST_F(MainPageTest, FolderSettingsOpensTheSettingsPageAndBackReturns) {
    openMainPage();
    choose(openMenu(), QStringLiteral("フォルダ設定"));
    auto* settings = qobject_cast<FolderSettingsPage*>(window->pages()->currentWidget());
    ASSERT_NE(settings, nullptr);
    QPointer<FolderSettingsPage> guard = settings;
    QTest::mouseClick(settings->backButton(), Qt::LeftButton);
    EXPECT_EQ(window->pages()->currentWidget(), page);
    // An object given to `deleteLater()` goes away only when its deferred delete event is
    // delivered. Delivering it here lets the guard prove that the settings page was destroyed and
    // not just hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(recorded->logins, 1);  // the main page kept its state
}

TEST_F(MainPageTest, VersionEntryOpensTheDialogWhoseButtonClosesIt) {
    openMainPage();
    choose(openMenu(), QStringLiteral("バージョン情報"));
    PageDialog* dialog = page->versionDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("バージョン情報"));
    const auto* content = dialog->findChild<QLabel*>(QStringLiteral("dialogContent"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text(), QStringLiteral("Ver 0.9.2"));
    EXPECT_EQ(buttonTexts(*dialog), QStringList{QStringLiteral("閉じる")});
    saveShot(*window, QStringLiteral("version_dialog"));
    QTest::mouseClick(buttonNamed(*dialog, QStringLiteral("閉じる")), Qt::LeftButton);
    // Closing may either hide the dialog or make the page forget it; both are accepted.
    EXPECT_TRUE(!page->versionDialog() || !page->versionDialog()->isVisible());
    EXPECT_FALSE(recorded->exitCode.has_value());
}

TEST_F(MainPageTest, ExitEntryEndsWithCodeZero) {
    openMainPage();
    choose(openMenu(), QStringLiteral("終了"));
    EXPECT_EQ(recorded->exitCode, 0);
}

// A manual pass whose request does not come back until the gate, a running
// timer, fires. Awaited as a timer, not through its private timeout signal,
// which the generic signal awaiter hands on as a null reference.
QCoro::Task<bool> passHangingUntil(QTimer* gate) {
    // The timer must outlive this wait, as only its pointer is held.
    co_await gate;
    co_return true;
}

// The widget a click at the widget's centre lands on.
QWidget* clickTarget(const QWidget& window, const QWidget& widget) {
    // `childAt()` gives the topmost visible child at the point, so an overlay lying over the
    // widget is returned in its place. `QTest::mouseClick` hands its event to the widget it is
    // given and would not notice the cover.
    return window.childAt(widget.mapTo(&window, widget.rect().center()));
}

TEST_F(MainPageTest, TheMenuAndItsExitStayReachableWhileARequestHangs) {
    QTimer gate;
    gate.setSingleShot(true);
    // Far longer than the test runs; the request comes back only when the timer is restarted
    // further down.
    gate.start(1h);
    recorded->loginOutcomes = {LoginEnding::Kind::loggedIn};
    MainPageActions actions = recordingActions();
    actions.processStateInfo = [&gate] { return passHangingUntil(&gate); };
    // The window is built by hand instead of with `openMainPage()`, so that the page receives the
    // replaced `processStateInfo`.
    window = std::make_unique<AppWindow>(runtime());
    setUpWindow(*window);
    seams().setToast(window->toast());
    page = new MainPage(runtime(), nullptr, actions);
    window->setHomePage(page);
    ASSERT_EVENTUALLY(isExposed(*window), 5000);
    QTest::mouseClick(page->syncView()->button(), Qt::LeftButton);
    QWidget* overlay = window->toast()->loadingOverlay();
    ASSERT_TRUE(overlay->isVisible());

    // The overlay must cover the page's own button but leave the settings button and the title bar
    // free.
    EXPECT_EQ(clickTarget(*window, *page->syncView()->button()), overlay) << "the page is usable while waiting";
    EXPECT_EQ(clickTarget(*window, *page->settingsButton()), page->settingsButton());
    auto* titleBar = page->findChild<TitleBar*>();
    EXPECT_EQ(clickTarget(*window, *titleBar->minimiseButton()), titleBar->minimiseButton());
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    saveShot(*window, *menu, QStringLiteral("loading_overlay_with_menu"));
    choose(menu, QStringLiteral("終了"));
    EXPECT_EQ(recorded->exitCode, 0);

    // Restarting with 0 fires the timer on the next turn of the event loop and ends the hanging
    // pass. Waiting for the overlay to go lets that happen while the local `gate` still exists;
    // the window belongs to the fixture and lives longer.
    gate.start(0);
    ASSERT_EVENTUALLY(!overlay->isVisible(), 5s);
}

TEST_F(MainPageTest, SeparatorAndDismissingTheMenuDoNothing) {
    openMainPage();
    QMenu* menu = openMenu();
    choose(menu, QStringLiteral("---------------------"));
    // The click on the disabled separator may leave the menu open; Escape is sent only in that
    // case.
    if (page->openMenu()) {
        QTest::keyClick(page->openMenu(), Qt::Key_Escape);
    }
    EXPECT_EQ(window->pages()->currentWidget(), page);
    EXPECT_EQ(window->pages()->count(), 1);
    EXPECT_EQ(page->versionDialog(), nullptr);
    EXPECT_FALSE(recorded->exitCode.has_value());
}

TEST_F(MainPageTest, ClockStartsTheDiagnosticsOnlyAtMidnightAndNoonExactly) {
    openMainPage();
    struct Case {
        QTime time;
        bool runs;
    };
    // Both hours are approached from either side by one second and passed by one minute: 12:00:00
    // runs the diagnostics, while 11:59:59, 12:00:01 and 12:01:00 do not.
    const std::vector<Case> cases = {
        {QTime(0, 0, 0), true},     {QTime(12, 0, 0), true},    {QTime(0, 0, 1), false},
        {QTime(11, 59, 59), false}, {QTime(23, 59, 59), false}, {QTime(12, 0, 1), false},
        {QTime(0, 1, 0), false},    {QTime(12, 1, 0), false},   {QTime(6, 0, 0), false},
    };
    for (const Case& tick : cases) {
        SCOPED_TRACE(tick.time.toString().toStdString());
        clock->current = QDateTime(QDate(2024, 3, 5), tick.time);
        // Opening the page has already run the diagnostics once, so each case is judged by the
        // difference.
        const int before = recorded->windowsCMDs;
        page->clockTick();
        EXPECT_EQ(recorded->windowsCMDs - before, tick.runs ? 1 : 0);
    }
}

TEST_F(MainPageTest, TheOneSecondClockRunsByItself) {
    clock->current = QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0));
    openMainPage();
    // The first run comes from opening the page, so a second one needs the page's own timer to
    // tick at the noon set above. More ticks may fall into the wait, hence not an exact count.
    ASSERT_EVENTUALLY(recorded->windowsCMDs >= 2, 5s);
}

}  // namespace
}  // namespace nocturna::testing
