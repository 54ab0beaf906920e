#pragma once

#include <QDialog>

class QFrame;
class QHBoxLayout;
class QPushButton;

namespace nocturna {

// A small dialog in the style of the pages: a bold title, optional content
// and a row of text buttons on the right, on a card in the middle of the
// window. It is drawn inside the window, over a dimmed page, rather than as a
// window of its own: the frameless window keeps one surface, and the window's
// toasts stay above it, so a notice that explains the dialog (why a login
// failed) can be read while the dialog waits. The dimmed layer takes the
// clicks meant for the page. The buttons only report their press; the
// caller decides whether the dialog closes.
class PageDialog : public QDialog {
    Q_OBJECT

public:
    // Covers the window that `parent` is in.
    PageDialog(const QString& title, const QString& content, QWidget* parent);

    QPushButton* addButton(const QString& text);
    // When false, Escape does not close the dialog: one of its buttons must
    // be chosen (they close it with accept()).
    void setDismissable(bool dismissable) { dismissable_ = dismissable; }
    // The card, in the dialog's own coordinates.
    QRect cardGeometry() const;

    void open() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFrame* card_;
    QHBoxLayout* buttonRow_;
    bool dismissable_ = true;
};

}  // namespace nocturna
