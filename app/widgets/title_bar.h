#pragma once

#include <QIcon>
#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;

namespace nocturna {

// The window has no system title bar; every page draws this one: the icon,
// the title, a drag area that moves the window and a minimise button. There
// is deliberately no maximise or close button: the program ends through the
// menu.
class TitleBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 36;

    explicit TitleBar(QWidget* parent = nullptr);

    QToolButton* minimiseButton() const { return minimiseButton_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QToolButton* minimiseButton_;
    // Where inside the window the drag began; unset while not dragging.
    std::optional<QPoint> dragOffset_;
};

// The application icon shipped beside the executable; empty when missing.
QIcon applicationIcon();

}  // namespace nocturna
