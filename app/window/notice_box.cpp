/*
 * Builds the message boxes for a start that has no window yet, and shows them only where someone
 * can dismiss them. The builders show nothing and hand the box to the caller.
 */
#include "app/window/notice_box.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "app/notices/user_texts.h"
#include "app/widgets/app_texts.h"

namespace nocturna {

bool boxesCanBeSeen() {
    // Ask only once the application object exists; the platform name is empty before that.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

std::unique_ptr<QMessageBox> startupFailureBox(const std::exception& error) {
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Critical, texts::appTitle, texts::startupFailed, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("startupFailureBox"));
    box->setInformativeText(startupFailureExplanation(error));
    return box;
}

std::unique_ptr<QMessageBox> alreadyRunningBox() {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, texts::appTitle, texts::alreadyRunning,
                                             QMessageBox::Ok);
    box->setObjectName(QStringLiteral("alreadyRunningBox"));
    return box;
}

void showAndWait(QMessageBox& box) {
    if (boxesCanBeSeen()) {
        // Events go on being handled while this waits, so a listening InstanceBeacon can still
        // raise the box.
        box.exec();
    }
}

}  // namespace nocturna
