#pragma once

#include <QDialog>

class QHBoxLayout;
class QPushButton;

namespace nocturna {

// A small dialog in the style of the pages: a bold title, optional content
// and a row of text buttons on the right. The buttons only report their
// press; the caller decides whether the dialog closes.
class PageDialog : public QDialog {
    Q_OBJECT

public:
    PageDialog(const QString& title, const QString& content, QWidget* parent);

    QPushButton* addButton(const QString& text);
    // When false, Escape and the window's close do not close the dialog: one
    // of its buttons must be chosen (they close it with accept()).
    void setDismissable(bool dismissable) { dismissable_ = dismissable; }

    void reject() override;

private:
    QHBoxLayout* buttonRow_;
    bool dismissable_ = true;
};

}  // namespace nocturna
