#pragma once

#include <QLabel>
#include <QTimer>

namespace nocturna {

// One toast notice: white text on a dark rounded plate, shown for its time.
// The same text arriving again while it is up is counted on this notice
// instead of stacking a copy. Painted here rather than through a style sheet,
// which would keep the style-sheet machinery in memory from the first notice
// on.
class ToastText : public QLabel {
    Q_OBJECT

public:
    // Closes itself `displayMs` after it was shown or last repeated.
    ToastText(const QString& text, bool centred, int displayMs, QWidget* parent);

    const QString& baseText() const { return baseText_; }
    bool centred() const { return centred_; }
    int count() const { return count_; }

    // Counts one more arrival of the same text and starts its time again.
    void repeat();
    // Sizes the plate to the text wrapped within `widest`; with `oneLine`
    // the text is cut to one line ending in "…" (for a place too small).
    void fit(int widest, bool oneLine);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fullText() const;

    QString baseText_;
    bool centred_;
    int count_ = 1;
    QTimer expiry_;
};

}  // namespace nocturna
