#pragma once

#include "app/scan/scan_services.h"
#include "app/tasks/task_group.h"

#include <qcoro/qcorotask.h>

#include <QWidget>
#include <functional>

class QPushButton;

namespace nocturna {

// The lower part of the main page: one large button that starts a pass over
// the state-info folder by hand.
class SyncButtonPanel : public QWidget {
    Q_OBJECT

public:
    // The pass the button starts (the state-info pass of `services` unless
    // given); tests replace it to observe or fail it.
    using StateInfoPass = std::function<QCoro::Task<bool>()>;

    // The passes it starts go to `tasks`, which outlives them and is waited
    // for at the end of the run.
    SyncButtonPanel(ScanServices& services, TaskGroup& tasks, QWidget* parent = nullptr, StateInfoPass pass = {});

    QPushButton* button() const { return button_; }

    // Starts one manual pass; every press runs on its own.
    void onSyncPressed();

private:
    QCoro::Task<> runManualPass();

    ScanServices& services_;
    QPushButton* button_;
    StateInfoPass pass_;
    TaskGroup& tasks_;
};

}  // namespace nocturna
