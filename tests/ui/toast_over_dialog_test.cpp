#include <qcoro/qcorotimer.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "app/widgets/page_dialog.h"
#include "app/widgets/toast_overlay.h"
#include "tests/support/wait_until.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

// A login that fails the way the client reports it: after a moment on the
// network, the reason as a centred notice, then no token.
QCoro::Task<LoginEnding> refuseSayingWhy(const Seams& seams, QString reason) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    seams.toast().showText(reason, true);
    LoginEnding refused;
    refused.kind = LoginEnding::Kind::refused;
    refused.status = 401;
    co_return refused;
}

// The child of the window that holds the widget: what the window stacks.
const QWidget* layerOf(const QWidget& widget, const QWidget& window) {
    const QWidget* layer = &widget;
    while (layer->parentWidget() && layer->parentWidget() != &window) {
        layer = layer->parentWidget();
    }
    return layer;
}

class ToastOverDialog : public UiTest {
protected:
    void openWithRefusedLogin(const QString& reason) {
        window = std::make_unique<AppWindow>(runtime());
        setUpWindow(*window);
        window->toast()->setDisplayMs(60'000);
        seams().setToast(window->toast());
        MainPageActions actions = recordingActions();
        actions.getToken = [this, reason](QString, QString) { return refuseSayingWhy(seams(), reason); };
        page = new MainPage(runtime(), nullptr, actions);
        window->setHomePage(page);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Drawn above the dialog, inside the window and clear of the dialog's
    // card, so that both the notice and the dialog's buttons can be read.
    bool readableOver(const QLabel& notice, const PageDialog& dialog) const {
        const QObjectList& layers = window->children();
        const QRect card(dialog.mapTo(window.get(), dialog.cardGeometry().topLeft()), dialog.cardGeometry().size());
        return notice.isVisible() && layers.indexOf(&notice) > layers.indexOf(layerOf(dialog, *window)) &&
               window->rect().contains(notice.geometry()) && !notice.geometry().intersects(card);
    }
};

TEST_F(ToastOverDialog, TheReasonForAFailedLoginStaysReadableAboveTheTokenDialog) {
    openWithRefusedLogin(QStringLiteral("エラーコード:401\n{\"message\":\"ログインIDまたはパスワードが違います\"}"));
    ASSERT_TRUE(waitUntil([this] { return page->noTokenDialog() != nullptr; })) << "no token dialog";
    PageDialog* dialog = page->noTokenDialog();
    ASSERT_TRUE(dialog->isVisible());
    const QList<QLabel*> notices = window->toast()->visibleTexts();
    ASSERT_EQ(notices.size(), 1);
    // The notice came first; the dialog opened over it.
    EXPECT_TRUE(waitUntil([&] { return readableOver(*notices[0], *dialog); }))
        << "the notice shown before the dialog is hidden by it";
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        EXPECT_FALSE(notices[0]->geometry().intersects(QRect(button->mapTo(window.get(), QPoint()), button->size())))
            << button->text().toStdString();
    }
    saveShot(*window, QStringLiteral("token_failure_dialog_with_reason"));

    // A notice that arrives while the dialog waits.
    seams().toast().showText(QStringLiteral("リクエストエラー:Connection refused"), true);
    const QList<QLabel*> both = window->toast()->visibleTexts();
    ASSERT_EQ(both.size(), 2);
    EXPECT_TRUE(readableOver(*both[1], *dialog));
    EXPECT_FALSE(both[0]->geometry().intersects(both[1]->geometry()));
}

}  // namespace
}  // namespace nocturna::testing
