#pragma once

#include <QLabel>

namespace nocturna {

// The small status under the sync button: when the last alarm-and-logs cycle
// and the last state pass ended, and how. It follows every outcome recorded
// and shows the stored ones after a restart.
class SyncStatusLine : public QLabel {
    Q_OBJECT

public:
    explicit SyncStatusLine(QWidget* parent = nullptr);

private:
    void refresh();
};

}  // namespace nocturna
