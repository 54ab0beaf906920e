#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace nocturna {

// The text form of a sleep-log field, borrowed from the log where it can be.
class FieldText {
public:
    static FieldText borrowed(QStringView text) { return FieldText(text, QString()); }
    static FieldText owned(QString text) { return FieldText(QStringView(), std::move(text)); }

    QStringView text() const { return ownText.isNull() ? view : QStringView(ownText); }
    bool isBorrowed() const { return ownText.isNull(); }

private:
    FieldText(QStringView view, QString ownText) : view(view), ownText(std::move(ownText)) {}

    QStringView view;
    QString ownText;
};

// The canonical decimal text of a field that reads as a number: an integer
// without sign or leading zeros ("007" gives "7", "-0" gives "0"), a fraction
// in the shortest form that keeps its value and always with a point ("1.50"
// gives "1.5", "2e3" gives "2000.0").
// A field reads as a number when, spaces around it aside, it is an optional
// sign, digits with an optional fraction, and an optional exponent. None for
// anything else, including values beyond the range of a double.
std::optional<FieldText> numberText(QStringView field);

}  // namespace nocturna
