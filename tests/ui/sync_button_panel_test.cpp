/*
 * Presses the panel's sync button and checks what is logged, toasted and covered by the loading
 * overlay. A test hands the panel a pass, a coroutine answering whether the state folder is set,
 * which ends at once, waits 50 ms or throws. With an immediate pass the fixture's recording toast
 * is read right after the click; the last test puts the real window's toast in its place and
 * follows the overlay over time.
 */
#include <qcoro/qcorotimer.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "app/pages/sync_button_panel.h"
#include "app/widgets/loading_overlay.h"
#include "app/widgets/toast_overlay.h"
#include "tests/support/wait_until.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

using namespace std::chrono_literals;

QCoro::Task<bool> passAnswering(bool folderSet) { co_return folderSet; }

// The co_return after the throw is not reached but makes this a coroutine: the exception is kept
// in the task and comes out when it is awaited, not at the call.
QCoro::Task<bool> failingPass() {
    throw std::runtime_error("the state folder cannot be listed");
    co_return true;
}

// A pass that waits on the event loop, as a real one does for its requests.
QCoro::Task<bool> slowPass(bool folderSet) {
    // The timer lives in the coroutine's frame, so it survives the suspension. It is started
    // before the co_await because QCoro does not suspend on an inactive timer.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(50ms);
    co_await timer;
    co_return folderSet;
}

QCoro::Task<bool> slowFailingPass() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(50ms);
    co_await timer;
    throw std::runtime_error("the state folder cannot be listed");
}

class SyncButtonPanelTest : public UiTest {
protected:
    int passes = 0;

    std::unique_ptr<SyncButtonPanel> makeView(std::function<QCoro::Task<bool>()> pass) {
        // Counts the call before handing on to the pass, so even one that throws is counted. The
        // lambda keeps its own copy of the pass and points at the fixture, which outlives the
        // views local to a test.
        auto view = std::make_unique<SyncButtonPanel>(services(), runtime().windowTasks, nullptr, [this, pass] {
            ++passes;
            return pass();
        });
        view->resize(500, 300);
        return view;
    }
};

TEST_F(SyncButtonPanelTest, TheButtonIsLargeBoldAndLabelled) {
    const auto view = makeView([] { return passAnswering(true); });
    QPushButton* button = view->button();
    EXPECT_EQ(button->text(), QStringLiteral("クラウド同期開始"));
    EXPECT_EQ(button->size(), QSize(334, 136));
    EXPECT_TRUE(button->font().bold());
    EXPECT_EQ(button->font().pixelSize(), 32);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(SyncButtonPanelTest, WithoutATokenOnePressWritesOneTwoLineEntryAndStartsNoPass) {
    const auto view = makeView([] { return passAnswering(true); });
    QTest::mouseClick(view->button(), Qt::LeftButton);
    EXPECT_EQ(passes, 0);
    const QString log = todayLog();
    EXPECT_EQ(log.count(QStringLiteral("MANUAL_PROCESS_INFO")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("manually StateFolder scanning begin\nNo Token!!! Jumped")));
    EXPECT_TRUE(toast->texts.empty());
    // One overlay shown and none open: it was opened for the press and closed again although no
    // pass ran.
    EXPECT_EQ(toast->overlaysShown, 1);
    EXPECT_EQ(toast->overlaysOpen, 0);
}

TEST_F(SyncButtonPanelTest, WithATokenThePassRunsAndOnlyAMissingFolderIsToasted) {
    struct Case {
        const char* name;
        bool folderSet;
        QStringList toasts;
    };
    const std::vector<Case> cases = {
        {"no state folder", false, {QStringLiteral("StateInfoフォルダが設定されていません。")}},
        {"state folder set", true, {}},
    };
    giveToken();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The toast record belongs to the fixture, so it is cleared for each case; the log is not,
        // hence the count of 2 after the loop.
        toast->texts.clear();
        passes = 0;
        const bool folderSet = c.folderSet;
        const auto view = makeView([folderSet] { return passAnswering(folderSet); });
        QTest::mouseClick(view->button(), Qt::LeftButton);
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(toast->textList(), c.toasts);
        EXPECT_EQ(toast->overlaysOpen, 0);
    }
    const QString log = todayLog();
    EXPECT_EQ(log.count(QStringLiteral("manually StateFolder scanning begin")), 2);
    EXPECT_FALSE(log.contains(QStringLiteral("No Token")));
}

TEST_F(SyncButtonPanelTest, AFailingPassClosesTheOverlayAndShowsNothing) {
    giveToken();
    const auto view = makeView([] { return failingPass(); });
    QTest::mouseClick(view->button(), Qt::LeftButton);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(toast->overlaysOpen, 0);
    EXPECT_TRUE(toast->texts.empty());
}

// On the real window layer: the overlay covers the window while the pass
// waits, and is gone afterwards whichever way the pass ended.
TEST_F(SyncButtonPanelTest, TheWindowOverlayStaysOnlyWhileThePassRuns) {
    giveToken();
    openMainPage();
    // The real toast exists only after openMainPage() has built the window; from here notices go
    // to it, not to the recorder.
    seams().setToast(window->toast());
    LoadingOverlay* overlay = window->toast()->loadingOverlay();

    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>()> pass;
        int toasts;
    };
    const std::vector<Case> cases = {
        {"fails", [] { return slowFailingPass(); }, 0},
        {"no folder", [] { return slowPass(false); }, 1},
        {"folder set", [] { return slowPass(true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncButtonPanel view(services(), runtime().windowTasks, window.get(), c.pass);
        // Notices of an earlier case may still be showing, so only the difference counts.
        const int toastsBefore = window->toast()->visibleTexts().size();
        view.onSyncPressed();
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_EQ(overlay->geometry(), window->rect());
        // Waiting here also keeps the view alive until the overlay has gone, since the view is
        // destroyed at the end of each round.
        ASSERT_EVENTUALLY(!overlay->isVisible(), 5s);
        EXPECT_EQ(overlay->holders(), 0);
        EXPECT_EQ(window->toast()->visibleTexts().size() - toastsBefore, c.toasts);
        if (c.toasts > 0) {
            saveShot(*window, QStringLiteral("sync_no_state_folder_toast"));
        }
    }
}

}  // namespace
}  // namespace nocturna::testing
