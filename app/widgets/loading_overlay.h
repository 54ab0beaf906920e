#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace nocturna {

// The dimmed layer with a turning spinner that covers the window while work
// runs. Several callers may hold it at once: it stays up until the last one
// has released it. It swallows clicks so the page is not used meanwhile,
// except on the widgets kept reachable: a request can wait for half a
// minute, and the user must still be able to move the window away or end
// the program through the menu.
class LoadingOverlay : public QWidget {
    Q_OBJECT

public:
    explicit LoadingOverlay(QWidget* host);

    void acquire();
    void release();
    int holders() const { return holders_; }

    // Leaves the widget uncovered whenever it is on screen.
    void keepReachable(QWidget* widget);
    // Measures the reachable widgets again; after the page changed.
    void updateReach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPointer<QWidget>> reachable_;
    int holders_ = 0;
    int step_ = 0;
    // Runs only while the overlay is shown, so an idle window costs no CPU.
    QTimer spin_;
};

}  // namespace nocturna
