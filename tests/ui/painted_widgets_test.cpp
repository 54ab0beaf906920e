#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "app/pages/sync_button_panel.h"
#include "app/widgets/title_bar.h"
#include "app/widgets/toast_overlay.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

using PaintedWidgetsTest = UiTest;

QRgb pixelAt(QWidget& widget, QPoint point) { return widget.grab().toImage().pixel(point); }

// The window draws its title bar, settings button and toasts itself; none of
// its widgets may take the style-sheet path, which stays in memory for the
// rest of the run once any widget uses it.
TEST_F(PaintedWidgetsTest, NoWidgetOfTheWindowUsesAStyleSheet) {
    openMainPage();
    window->toast()->showText(QStringLiteral("登録しました。"));
    const std::shared_ptr<LoadingHandle> loading = window->toast()->showLoading();
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    ASSERT_FALSE(widgets.isEmpty());
    for (QWidget* widget : widgets) {
        EXPECT_TRUE(widget->styleSheet().isEmpty()) << widget->objectName().toStdString();
        EXPECT_STRNE(widget->style()->metaObject()->className(), "QStyleSheetStyle")
            << widget->objectName().toStdString();
    }
    loading->dismiss();
}

TEST_F(PaintedWidgetsTest, TitleBarSettingsButtonAndToastKeepTheirColours) {
    openMainPage();
    auto* bar = page->findChild<TitleBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(QColor(pixelAt(*bar, QPoint(bar->width() / 2, 2))), QColor(0xee, 0xf1, 0xf5));

    // Above the label: the fill; on the left edge: the outline.
    QPushButton* button = page->settingsButton();
    const QPoint fill(button->width() / 2, 2);
    EXPECT_EQ(QColor(pixelAt(*button, fill)), QColor(Qt::white));
    EXPECT_EQ(QColor(pixelAt(*button, QPoint(0, button->height() / 2))), QColor(0x7a, 0x87, 0x96));
    button->setDown(true);
    EXPECT_EQ(QColor(pixelAt(*button, fill)), QColor(0xe4, 0xe9, 0xef));
    button->setDown(false);
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 24);

    window->toast()->showText(QStringLiteral("登録しました。"));
    QLabel* toast = window->toast()->visibleTexts().value(0);
    ASSERT_NE(toast, nullptr);
    const QImage plate = toast->grab().toImage();
    EXPECT_LT(qGray(plate.pixel(4, plate.height() / 2)), 80) << "the plate behind the text is dark";
    EXPECT_EQ(toast->palette().color(QPalette::WindowText), QColor(Qt::white));
}

}  // namespace
}  // namespace nocturna::testing
