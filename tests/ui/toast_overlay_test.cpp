/*
 * Tests the notices and the loading overlay that ToastOverlay draws over a window. Some tests use
 * a bare 500x350 host, others the main or settings page of the application window, where a helper
 * compares each notice with the visible controls. showText() adds a notice that goes after its
 * display time, and repeated texts share one; showLoading() gives a handle, and the overlay stays
 * until the last handle is dismissed. The final test destroys the window first and then goes on
 * using both.
 */
#include "app/widgets/toast_overlay.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/widgets/loading_overlay.h"
#include "app/widgets/sync_status_line.h"
#include "app/widgets/title_bar.h"
#include "tests/support/wait_until.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

using namespace std::chrono_literals;

class ToastOverlayTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        host.resize(500, 350);
        host.show();
        // A child widget counts as visible only when its window is, so the host must be shown
        // before a test asks isVisible().
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QWidget host;
};

TEST_F(ToastOverlayTest, TextsShowForTheirTimeStackedWithoutOverlapping) {
    ToastOverlay toast(&host);
    toast.setDisplayMs(200);
    toast.showText(QStringLiteral("最初のお知らせ"));
    toast.showText(QStringLiteral("二番目のお知らせ"));
    toast.showText(QStringLiteral("中央のお知らせ"), true);

    const QList<QLabel*> shown = toast.visibleTexts();
    ASSERT_EQ(shown.size(), 3);
    for (QLabel* label : shown) {
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(host.rect().contains(label->geometry())) << label->text().toStdString();
    }
    EXPECT_FALSE(shown[0]->geometry().intersects(shown[1]->geometry()));
    EXPECT_LT(shown[0]->y(), shown[1]->y());  // the newest is nearest the edge
    EXPECT_GT(shown[1]->y(), host.height() / 2);
    // QRect::center() rounds down, giving (249, 174) for the 500x350 host, so an even or odd label
    // size can shift the centre by one pixel.
    EXPECT_LE(std::abs(shown[2]->geometry().center().x() - host.rect().center().x()), 1);
    EXPECT_LE(std::abs(shown[2]->geometry().center().y() - host.rect().center().y()), 1);
    saveShot(host, QStringLiteral("toasts"));

    ASSERT_EVENTUALLY(toast.visibleTexts().isEmpty(), 5s);
}

TEST_F(ToastOverlayTest, IdenticalTextsShareOneCountedNoticeOthersStayApart) {
    ToastOverlay toast(&host);
    toast.setDisplayMs(60'000);
    const QString refused = QStringLiteral("リクエストエラー:接続が拒否されました");
    for (int i = 0; i < 5; ++i) {
        toast.showText(refused);
    }
    toast.showText(QStringLiteral("登録しました。"));
    toast.showText(refused, true);  // a centred notice is another kind of notice
    QStringList shown;
    for (const QLabel* label : toast.visibleTexts()) {
        shown << label->text();
    }
    // Seven calls leave three notices, in order of first appearance; the repeats changed the first
    // notice's count, not its place.
    EXPECT_EQ(shown, QStringList({refused + QStringLiteral("（×5）"), QStringLiteral("登録しました。"), refused}));
}

// Every notice inside the window and clear of the controls, the title bar
// and the status line of the page shown, and of the other notices.
void expectClearOfThePage(const QWidget& window, const QList<QLabel*>& notices) {
    QList<const QWidget*> kept;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisible() leaves out the controls of a page that is hidden. Separate top-level windows
        // are skipped because they are not laid out inside this one.
        if (widget->isVisible() && !widget->isWindow() &&
            (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
             qobject_cast<const TitleBar*>(widget) || qobject_cast<const SyncStatusLine*>(widget))) {
            kept.append(widget);
        }
    }
    // Without this, a window with no matching widget would pass with nothing compared.
    ASSERT_FALSE(kept.isEmpty());
    for (const QLabel* notice : notices) {
        SCOPED_TRACE(notice->text().toStdString());
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(window.rect().contains(notice->geometry()));
        for (const QWidget* widget : kept) {
            // A notice is a child of the window, so its geometry is already in window coordinates;
            // a nested control has to be mapped there first.
            EXPECT_FALSE(notice->geometry().intersects(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())))
                << "covers " << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        }
        for (const QLabel* other : notices) {
            // A notice overlaps itself, so it is exempt from its own comparison.
            EXPECT_TRUE(other == notice || !notice->geometry().intersects(other->geometry()));
        }
    }
}

TEST_F(ToastOverlayTest, NoticesKeepClearOfTheMainPagesControlsAndStatus) {
    recorded->loginOutcomes = {LoginEnding::Kind::loggedIn};
    openMainPage();
    window->toast()->setDisplayMs(60'000);
    for (int i = 0; i < 5; ++i) {
        window->toast()->showText(QStringLiteral("リクエストエラー:接続が拒否されました"));
    }
    window->toast()->showText(QStringLiteral("登録しました。"));
    const QList<QLabel*> notices = window->toast()->visibleTexts();
    ASSERT_EQ(notices.size(), 2);
    expectClearOfThePage(*window, notices);
    saveShot(*window, QStringLiteral("toasts_coalesced_on_main_page"));

    // A text too long for any free room is cut to one line, inside the window.
    window->toast()->showText(QStringLiteral("リクエストエラー:") + QString(200, QChar(u'長')));
    expectClearOfThePage(*window, window->toast()->visibleTexts());
}

TEST_F(ToastOverlayTest, NoticesOnTheSettingsPageLeaveItsRowsAndBackButtonUncovered) {
    recorded->loginOutcomes = {LoginEnding::Kind::loggedIn};
    openMainPage();
    window->toast()->setDisplayMs(60'000);
    window->openFolderSettings();
    window->toast()->showText(QStringLiteral("フォルダを変更しました。"));
    window->toast()->showText(QStringLiteral("リクエストエラー:接続が拒否されました"));
    // An empty list would let the next check pass without looking at a notice.
    ASSERT_FALSE(window->toast()->visibleTexts().isEmpty());
    expectClearOfThePage(*window, window->toast()->visibleTexts());
    saveShot(*window, QStringLiteral("settings_page_with_toast"));
}

TEST_F(ToastOverlayTest, DefaultDisplayTimeIsAFewSeconds) {
    ToastOverlay toast(&host);
    toast.showText(QStringLiteral("登録しました。"));
    // setDisplayMs() is not called here: the default must keep the notice for half a second and
    // then drop it within six more.
    ASSERT_THROUGHOUT(toast.visibleTexts().size() == 1, 500);
    ASSERT_EVENTUALLY(toast.visibleTexts().isEmpty(), 6s);
}

TEST_F(ToastOverlayTest, OverlayStaysUntilTheLastHandleIsDismissedEachHandleOnce) {
    ToastOverlay toast(&host);
    LoadingOverlay* overlay = toast.loadingOverlay();
    const std::shared_ptr<LoadingHandle> first = toast.showLoading();
    const std::shared_ptr<LoadingHandle> second = toast.showLoading();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), host.rect());
    saveShot(host, QStringLiteral("loading_overlay"));

    // Holders go from 2 to 1 with the first call and stay at 1 with the repeat; only the second
    // handle closes the overlay.
    first->dismiss();
    first->dismiss();  // a second dismiss must not close the other holder's overlay
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->holders(), 1);
    second->dismiss();
    EXPECT_FALSE(overlay->isVisible());

    const std::shared_ptr<LoadingHandle> third = toast.showLoading();
    EXPECT_TRUE(overlay->isVisible());
    third->dismiss();
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(ToastOverlayTest, TextsStayAboveTheOverlay) {
    ToastOverlay toast(&host);
    toast.showText(QStringLiteral("読み込み中のお知らせ"));
    const std::shared_ptr<LoadingHandle> loading = toast.showLoading();
    QLabel* label = toast.visibleTexts().value(0);
    ASSERT_NE(label, nullptr);
    // Qt keeps a parent's child widgets in stacking order, the topmost last, so a higher index
    // means drawn above. The overlay came later, yet must end up below the text.
    const QObjectList& children = host.children();
    EXPECT_GT(children.indexOf(label), children.indexOf(toast.loadingOverlay()));
    loading->dismiss();
}

TEST_F(ToastOverlayTest, HandlesAndTextsOutliveTheWindowSafely) {
    auto window = std::make_unique<QWidget>();
    window->resize(500, 350);
    ToastOverlay toast(window.get());
    const std::shared_ptr<LoadingHandle> loading = toast.showLoading();
    toast.showText(QStringLiteral("消える前"));
    // Deleting the window deletes its child widgets, the notice and the overlay among them.
    // Afterwards dismiss() must still be callable, showText() must show nothing and showLoading()
    // must still give a handle, so callers need no null check.
    window.reset();
    loading->dismiss();
    toast.showText(QStringLiteral("窓のあと"));
    EXPECT_TRUE(toast.visibleTexts().isEmpty());
    EXPECT_NE(toast.showLoading(), nullptr);
}

}  // namespace
}  // namespace nocturna::testing
