/*
 * Checks the program's window from the outside: its size and place, title bar, close requests, the
 * folder dialog, the start of the whole application and the rule of one running instance. The
 * window tests use the run that the UI fixture provides, while the InstanceLock tests build their
 * own locks and log files. Modal dialogs and answers from another thread need this thread's event
 * loop, so those tests queue the user's action first or poll with ASSERT_EVENTUALLY instead of
 * blocking.
 */
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <future>

#include "app/outcome/sync_outcomes.h"
#include "app/widgets/folder_dialog_picker.h"
#include "app/widgets/title_bar.h"
#include "app/widgets/toast_overlay.h"
#include "app/window/application.h"
#include "app/window/instance_beacon.h"
#include "app/window/instance_lock.h"
#include "tests/support/wait_until.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

using namespace std::chrono_literals;

using AppWindowTest = UiTest;

TEST_F(AppWindowTest, SetUpFixesTheSizeAtTheBottomRightWithTheTitle) {
    AppWindow window(runtime());
    setUpWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), QSize(500, 350));
    EXPECT_EQ(window.maximumSize(), QSize(500, 350));
    EXPECT_EQ(window.size(), QSize(500, 350));
    const QRect available = window.screen()->availableGeometry();
    // Both corners follow QRect's inclusive convention. On an available area of 1920 by 1080 at
    // (0, 0) the shared corner is (1919, 1079), which puts the window's top left at (1420, 730).
    EXPECT_EQ(window.geometry().bottomRight(), available.bottomRight());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ヴェルモラクラウドサービス NemuriScan連携ソフトウェア"));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

// Started at sign-in, the window waits minimised in the task bar; restored,
// it stands where a start by hand puts it.
TEST_F(AppWindowTest, SetUpShowsTheWindowInFrontOrMinimised) {
    const struct {
        WindowStart start;
        bool minimised;
    } cases[] = {
        {WindowStart::inFront, false},
        {WindowStart::minimised, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimised ? "minimised" : "in front");
        AppWindow window(runtime());
        setUpWindow(window, c.start);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.isMinimized(), c.minimised);
        // The place is checked only after restoring, so that both ways of starting are held to the
        // same corner.
        window.showNormal();
        ASSERT_EVENTUALLY(isExposed(window), 5000);
        EXPECT_EQ(window.geometry().bottomRight(), window.screen()->availableGeometry().bottomRight());
    }
}

TEST_F(AppWindowTest, TitleBarHasIconTitleAndOnlyAMinimiseButton) {
    openMainPage();
    auto* bar = page->findChild<TitleBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), 36);
    const auto* title = bar->findChild<QLabel*>(QStringLiteral("titleText"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("ヴェルモラクラウドサービス NemuriScan連携ソフトウェア"));
    EXPECT_EQ(title->font().pixelSize(), 12);
    const auto* icon = bar->findChild<QLabel*>(QStringLiteral("titleIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull()) << "assets/icon/app_icon.ico beside the test program";
    // Comparing the whole list also proves that there is no maximise or close button.
    EXPECT_EQ(bar->findChildren<QToolButton*>(), QList<QToolButton*>{bar->minimiseButton()});

    QTest::mouseClick(bar->minimiseButton(), Qt::LeftButton);
    EXPECT_TRUE(window->isMinimized());
}

// Alt+F4, the task bar's close or the window manager's: the program keeps
// working in the task bar; only the menu ends it.
TEST_F(AppWindowTest, ACloseRequestFromTheSystemMinimisesTheWindowAndSaysSo) {
    openMainPage();
    // A new event counts as accepted, so finding it not accepted below proves that the window
    // turned the request down.
    QCloseEvent request;
    QApplication::sendEvent(window.get(), &request);
    EXPECT_FALSE(request.isAccepted());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_FALSE(recorded->exitCode.has_value());
    EXPECT_TRUE(todayLog().contains(
        QStringLiteral(
            "MANUAL_PROCESS_INFO\n%1\nClose request from the system: the window was minimised and the program goes on; "
            "終了 in the menu ends it")
            .arg(QString(46, '-'))))
        << todayLog().toStdString();
}

TEST_F(AppWindowTest, DraggingTheTitleBarMovesTheWindow) {
    openMainPage();
    auto* bar = page->findChild<TitleBar*>();
    const QPoint before = window->pos();
    // Halfway down the 36-pixel bar.
    const QPoint grip(200, 18);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    // The event states the left button as held and gives a global position 30 pixels left of and
    // 20 above the press. In the bar's coordinates that is (170, -2), outside the bar, so it is
    // sent to the bar directly. The window has to follow by the same distance.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip - QPoint(30, 20)),
                     bar->mapToGlobal(QPointF(grip - QPoint(30, 20))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip - QPoint(30, 20));
    EXPECT_EQ(window->pos(), before - QPoint(30, 20));
}

TEST_F(AppWindowTest, StartInstallsTheWindowToastAndFolderPicker) {
    Application application(logs());
    application.start(runtime(), WindowStart::inFront);
    auto* started = qobject_cast<AppWindow*>(QApplication::activeWindow());
    AppWindow* found = started;
    // The window may not be active yet on every platform; the top-level widgets are then searched
    // for it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!found) found = qobject_cast<AppWindow*>(widget);
    }
    ASSERT_NE(found, nullptr);
    // Takes over the window, since start() hands none back. Locals go in reverse order, so the
    // window is deleted before `application`.
    std::unique_ptr<AppWindow> owned(found);
    EXPECT_TRUE(found->isVisible());
    // The fixture's recording toast has been replaced: the seams now hand out the window's own.
    EXPECT_EQ(&seams().toast(), found->toast().get());
    EXPECT_NE(dynamic_cast<FolderDialogPicker*>(seams().folderPicker()), nullptr);
    EXPECT_NE(qobject_cast<MainPage*>(found->pages()->widget(0)), nullptr);
    // The start-up logs in; nothing answers here, so the login ends without
    // a token, and without the token dialog, which only a refusal opens.
    // Waiting for its outcome leaves no request in flight at the end.
    ASSERT_EVENTUALLY(outcomes().last(SyncPass::stateInfo).has_value(), 40s);
    const std::optional<SyncFailure> failure = outcomes().last(SyncPass::stateInfo)->failure;
    // The check works in both directions: the dialog must be there for loginFailed and must be
    // missing for another failure or none.
    const bool refused = failure && failure->kind == SyncFailure::Kind::loginFailed;
    EXPECT_EQ(found->findChild<QDialog*>(QStringLiteral("noTokenDialog")) != nullptr, refused);
}

TEST_F(AppWindowTest, FolderPickerNamesItsConfirmButtonAndReportsTheChoice) {
    QWidget parent;
    FolderDialogPicker picker(&parent);
    const QString folder = makeFolder(QStringLiteral("picked"));
    const QString start = makeFolder(QStringLiteral("current"));
    struct Case {
        const char* name;
        bool accept;
        std::optional<QString> expected;
    };
    for (const Case& c : {Case{"accepted", true, folder}, Case{"cancelled", false, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        QString confirmText;
        // Queued before the picker is awaited, because the dialog has to be answered while that
        // call is still waiting. A failed ASSERT inside leaves only the lambda.
        QTimer::singleShot(0, [&] {
            auto* dialog = shownDialog<QFileDialog>();
            ASSERT_NE(dialog, nullptr);
            confirmText = dialog->labelText(QFileDialog::Accept);
            EXPECT_EQ(dialog->directory().absolutePath(), start);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            if (c.accept) {
                dialog->setDirectory(folder);
                dialog->selectFile(folder);
                // QFileDialog declares accept() as protected; through the public QDialog::accept()
                // the virtual call still reaches it.
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        const std::optional<QString> chosen = awaitTask(picker.pickFolder(QStringLiteral("フォルダを変更"), start));
        // Still empty if the lambda found no dialog, so this also proves that the dialog was
        // shown.
        EXPECT_EQ(confirmText, QStringLiteral("フォルダを変更"));
        EXPECT_EQ(chosen, c.expected);
    }
}

TEST_F(AppWindowTest, FolderPickerOpensAtHomeWhenTheStartFolderIsGone) {
    QWidget parent;
    FolderDialogPicker picker(&parent);
    QString opened;
    QTimer::singleShot(0, [&] {
        auto* dialog = shownDialog<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        opened = dialog->directory().absolutePath();
        dialog->reject();
    });
    // This folder is never created, so the dialog has no start folder to open.
    awaitTask(picker.pickFolder(QStringLiteral("フォルダを変更"), path(QStringLiteral("removed/drive"))));
    EXPECT_EQ(opened, QDir::homePath());
}

TEST(InstanceLock, ASecondClaimOnTheSameLockIsRefusedUntilTheFirstEnds) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("nocturna.lock"));
    auto first = std::make_unique<InstanceLock>(path);
    EXPECT_TRUE(first->tryClaim());
    // The holder may claim again: a repeated claim on the same object succeeds and does not count
    // as a second instance.
    EXPECT_TRUE(first->tryClaim());
    InstanceLock second(path);
    EXPECT_FALSE(second.tryClaim());
    // Destroying the holder is what frees the lock; `second` then succeeds without being built
    // anew.
    first.reset();
    EXPECT_TRUE(second.tryClaim());
}

TEST(InstanceLock, ASecondLaunchThatCannotReachTheRunningOneIsRefused) {
    QTemporaryDir runtime;
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    // Set before defaultPath() and the Application are used, so that what they derive from the
    // variable lies in this test's own folder and not in the user's session.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // A running instance whose beacon does not answer.
    InstanceLock running(InstanceLock::defaultPath());
    ASSERT_TRUE(running.tryClaim());
    const Seams seams;
    LogFiles logs(seams);
    EXPECT_EQ(Application(logs).claimSingleInstance(), InstanceClaim::refused);
    qputenv("XDG_RUNTIME_DIR", previous);
}

// A start that failed gives up its claim before telling the user, so a start
// made while its box is open comes up instead of handing over to it.
TEST(InstanceLock, AStartThatGivesUpFreesTheLockAndStopsAnswering) {
    QTemporaryDir runtime;
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const Seams seams;
    LogFiles logs(seams);
    Application application(logs);
    ASSERT_EQ(application.claimSingleInstance(), InstanceClaim::claimed);
    InstanceLock next(InstanceLock::defaultPath());
    EXPECT_FALSE(next.tryClaim());
    // The knock blocks for up to 3 seconds, and the beacon can answer only while this thread runs
    // its event loop. So the knock runs on a thread of its own, and the wait below polls the
    // future with a zero timeout while it processes events.
    std::future<bool> answer =
        std::async(std::launch::async, [] { return InstanceBeacon::knock(InstanceBeacon::defaultName(), 3000ms); });
    // The 10 seconds are longer than the knock's own limit, so a knock without an answer ends as
    // false and is reported by the next line.
    ASSERT_EVENTUALLY(answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready, 10s);
    EXPECT_TRUE(answer.get()) << "the claiming start did not answer";

    application.releaseSingleInstance();
    EXPECT_TRUE(next.tryClaim());
    // No answer is expected any more, so this knock can block the test's own thread.
    EXPECT_FALSE(InstanceBeacon::knock(InstanceBeacon::defaultName(), 1000ms));
    qputenv("XDG_RUNTIME_DIR", previous);
}

}  // namespace
}  // namespace nocturna::testing
