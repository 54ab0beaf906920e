/*
 * Checks how a path too long for its field is shown: shortened in the middle with an ellipsis
 * while the field keeps the whole text. One test goes through the settings page with a stored
 * folder, the other resizes and focuses a bare field.
 */
#include <QStackedWidget>
#include <QTest>

#include "app/context/app_context.h"
#include "app/pages/folder_settings_page.h"
#include "app/widgets/path_field.h"
#include "tests/support/wait_until.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

const QString longPath =
    QStringLiteral("/srv/care-office/sensors/2024/building-east/floor-3/NemuriScan/exports/sleep-logs");
// The single character U+2026, not three dots.
const QChar ellipsis(0x2026);

using PathFieldTest = UiTest;

TEST_F(PathFieldTest, TheSettingsPageShowsALongPathsStartAndEndWithTheWholePathAtHand) {
    // Stored before the settings page is opened, which then shows it in field 2. Field 0 has no
    // stored value here and shows the placeholder.
    context().prefs().setString(logFolderKey, longPath);
    window = std::make_unique<AppWindow>(runtime());
    setUpWindow(*window);
    window->openFolderSettings();
    auto* settings = qobject_cast<FolderSettingsPage*>(window->pages()->currentWidget());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    auto* field = qobject_cast<PathField*>(settings->field(2));
    ASSERT_NE(field, nullptr);
    const QString shown = field->shownText();
    EXPECT_TRUE(shown.contains(ellipsis)) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/srv/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/sleep-logs"))) << shown.toStdString();
    EXPECT_LT(field->fontMetrics().horizontalAdvance(shown), field->width());
    // Selecting and copying still give the whole path.
    EXPECT_EQ(field->text(), longPath);
    EXPECT_EQ(field->toolTip(), longPath);
    EXPECT_EQ(qobject_cast<PathField*>(settings->field(0))->shownText(), QStringLiteral("なし"));
    saveShot(*window, QStringLiteral("settings_long_path"));
}

TEST_F(PathFieldTest, TheFieldElidesAgainWhenItsWidthChangesAndShowsAllWhileFocused) {
    QWidget host;
    auto* field = new PathField(&host);
    field->setText(longPath);
    // No layout manages the field, so the widths set here stay as they are.
    field->resize(160, field->sizeHint().height());
    host.resize(1000, 60);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QString narrow = field->shownText();
    EXPECT_TRUE(narrow.contains(ellipsis));

    field->resize(320, field->height());
    const QString wider = field->shownText();
    EXPECT_GT(wider.size(), narrow.size());
    EXPECT_TRUE(wider.endsWith(QStringLiteral("/sleep-logs")));

    // Wide enough for the whole path, so no ellipsis may remain.
    field->resize(980, field->height());
    EXPECT_EQ(field->shownText(), longPath);

    // Narrow again, so that the full text below can only come from the focus. A widget gets the
    // keyboard focus only in an active window, and activation may take a while, hence the wait.
    field->resize(160, field->height());
    host.activateWindow();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); })) << "the field took the focus";
    EXPECT_EQ(field->shownText(), longPath);
}

}  // namespace
}  // namespace nocturna::testing
