#pragma once

#include <QTimer>
#include <QWidget>

namespace nocturna {

// The dimmed layer with a turning spinner that covers the whole window while
// work runs. Several callers may hold it at once: it stays up until the last
// one has released it. It swallows clicks so the page is not used meanwhile.
class LoadingOverlay : public QWidget {
    Q_OBJECT

public:
    explicit LoadingOverlay(QWidget* host);

    void acquire();
    void release();
    int holders() const { return holders_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int holders_ = 0;
    int step_ = 0;
    // Runs only while the overlay is shown, so an idle window costs no CPU.
    QTimer spin_;
};

}  // namespace nocturna
