#pragma once

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QString>
#include <deque>
#include <memory>
#include <optional>

#include "app/pages/main_page.h"
#include "app/pages/main_page_actions.h"
#include "app/window/app_window.h"
#include "tests/support/temp_home.h"

class QWidget;

namespace nocturna::testing {

// Whether the widget's window is on screen, for ASSERT_EVENTUALLY: QTest's own
// wait for it records a failure GoogleTest never sees.
bool isExposed(const QWidget& widget);

// What the main page started, recorded instead of reaching the network.
struct RecordedActions {
    int logins = 0;
    QStringList credentials;
    int windowsCMDs = 0;
    int stateInfoPasses = 0;
    std::optional<int> exitCode;
    // Each login ends as the next of these (a refusal once they run out);
    // a login that logged in stores a token.
    std::deque<LoginEnding::Kind> loginOutcomes;
};

// A temporary home with a usable configuration and hooks that record what
// the pages start. Widgets are created by the tests and die with them; the
// application font a test changes (the program's start does) comes back.
class UiTest : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    MainPageActions recordingActions();
    // The window set up and showing the main page with the recording hooks.
    void openMainPage();
    // Saves a picture of the widget under the build folder for review.
    static void saveShot(QWidget& widget, const QString& name);
    // The same with a popup (a menu) drawn where it stands over the window.
    static void saveShot(QWidget& window, QWidget& popup, const QString& name);
    void giveToken();

    std::shared_ptr<RecordedActions> recorded = std::make_shared<RecordedActions>();
    std::unique_ptr<AppWindow> window;
    MainPage* page = nullptr;

private:
    QFont applicationFont;
};

// The top-level dialog of that class that is shown now, if any.
template <typename T>
T* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

}  // namespace nocturna::testing
