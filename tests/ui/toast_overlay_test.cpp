#include "app/pages/toast_overlay.h"

#include <QLabel>
#include <QTest>

#include "app/pages/loading_overlay.h"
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
    EXPECT_LE(std::abs(shown[2]->geometry().center().x() - host.rect().center().x()), 1);
    EXPECT_LE(std::abs(shown[2]->geometry().center().y() - host.rect().center().y()), 1);
    saveShot(host, QStringLiteral("toasts"));

    ASSERT_EVENTUALLY(toast.visibleTexts().isEmpty(), 5s);
}

TEST_F(ToastOverlayTest, DefaultDisplayTimeIsAFewSeconds) {
    ToastOverlay toast(&host);
    toast.showText(QStringLiteral("登録しました。"));
    QTest::qWait(500);
    EXPECT_EQ(toast.visibleTexts().size(), 1);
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
    window.reset();
    loading->dismiss();
    toast.showText(QStringLiteral("窓のあと"));
    EXPECT_TRUE(toast.visibleTexts().isEmpty());
    EXPECT_NE(toast.showLoading(), nullptr);
}

}  // namespace
}  // namespace nocturna::testing
