#pragma once

#include <QPushButton>

namespace nocturna {

// A small button drawn as a rounded outline on white, darker while pressed.
// Painted here rather than through a style sheet: the first style sheet in
// the process brings the whole style-sheet machinery into memory for good.
class OutlinedButton : public QPushButton {
    Q_OBJECT

public:
    explicit OutlinedButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace nocturna
