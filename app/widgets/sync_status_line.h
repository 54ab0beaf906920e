#pragma once

#include <QLabel>

namespace nocturna {

class SyncOutcomes;

// The small status under the sync button: when the last alarm-and-logs cycle
// and the last state pass ended, and how. It follows every outcome recorded
// and shows the stored ones after a restart.
class SyncStatusLine : public QLabel {
    Q_OBJECT

public:
    explicit SyncStatusLine(const SyncOutcomes& outcomes, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // Shows the status at the label's width. A line too long for it breaks
    // before its counts: left to the label, it would break wherever the width
    // ends, and the page's layout, which gives a label the height of its
    // hinted lines, would cut off the last.
    void fit();

    const SyncOutcomes& outcomes_;
    QString status_;
};

}  // namespace nocturna
