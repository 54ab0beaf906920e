#pragma once

#include <QLabel>

namespace nocturna {

// One toast notice: white text on a dark rounded plate. Painted here rather
// than through a style sheet, which would keep the style-sheet machinery in
// memory from the first notice on.
class ToastText : public QLabel {
    Q_OBJECT

public:
    ToastText(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace nocturna
