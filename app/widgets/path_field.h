#pragma once

#include <QLineEdit>

namespace nocturna {

// A read-only field that shows a folder's path. A path too long for the
// field is drawn with its middle elided, so the start (the drive or root)
// and the folder's own name stay readable; the field elides again whenever
// its width changes. The whole path is its text and its tooltip, and while
// the field has the focus it shows the whole path for selecting.
class PathField : public QLineEdit {
    Q_OBJECT

public:
    explicit PathField(QWidget* parent = nullptr);

    // The text as the field draws it now.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};

}  // namespace nocturna
