/*
 * Turns each press of one large button into a manual state-info pass, a coroutine handed to the
 * shared task group. The loading overlay, the log entry, the token check and the handling of
 * failures all sit in runManualPass().
 */
#include "app/pages/sync_button_panel.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/cloud/cloud_client.h"
#include "app/logs/log_categories.h"
#include "app/scan/state_pass.h"
#include "app/widgets/app_texts.h"

namespace nocturna {

// The default pass refers to `services`, which must therefore outlive every pass started here.
SyncButtonPanel::SyncButtonPanel(ScanServices& services, TaskGroup& tasks, QWidget* parent, StateInfoPass pass)
    : QWidget(parent),
      services_(services),
      button_(new QPushButton(texts::syncButton, this)),
      pass_(pass ? std::move(pass) : StateInfoPass([&services] { return runStatePass(services); })),
      tasks_(tasks) {
    button_->setObjectName(QStringLiteral("syncButton"));
    button_->setFixedSize(334, 136);
    QFont font = button_->font();
    font.setPixelSize(32);
    font.setBold(true);
    button_->setFont(font);
    connect(button_, &QPushButton::clicked, this, &SyncButtonPanel::onSyncPressed);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(button_, 0, Qt::AlignCenter);
}

void SyncButtonPanel::onSyncPressed() { tasks_.adopt(runManualPass()); }

QCoro::Task<> SyncButtonPanel::runManualPass() {
    // The pass owns its failures; whichever way it ends, the overlay goes.
    ScanServices& services = services_;
    const LoadingGuard loading(services.seams.toast());
    QString text = QStringLiteral("manually StateFolder scanning begin");
    // Without a token the pass is not started, and a single entry holds both the begin text and
    // the reason.
    if (!services.cloud.tokenModel) {
        services.logs.write(text + QStringLiteral("\nNo Token!!! Jumped"), category::manualProcessInfo);
        co_return;
    }
    services.logs.write(text, category::manualProcessInfo);
    // A copy in the coroutine's frame keeps the function and its captures alive while its task
    // runs, even if the panel goes meanwhile.
    const StateInfoPass pass = pass_;
    try {
        // False brings up the missing-folder notice; an exception is only logged.
        if (!co_await pass()) {
            services.seams.toast().showText(texts::noStateFolder);
        }
    } catch (const std::exception& error) {
        qCWarning(lcSync, "manual state-info pass failed: %s", error.what());
    }
}

}  // namespace nocturna
