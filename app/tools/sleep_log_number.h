#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace nocturna {

// The canonical decimal text of a number read from a sleep log: an integer
// without sign or leading zeros ("007" gives "7", "-0" gives "0"), a fraction
// in the shortest form that keeps its value and always with a point ("1.50"
// gives "1.5", "2e3" gives "2000.0").
class NumberText {
public:
    static NumberText borrowed(QStringView text) { return NumberText(text, QString()); }
    static NumberText owned(QString text) { return NumberText(QStringView(), std::move(text)); }

    QStringView text() const { return ownText.isNull() ? view : QStringView(ownText); }

private:
    NumberText(QStringView view, QString ownText) : view(view), ownText(std::move(ownText)) {}

    QStringView view;
    QString ownText;
};

// A field reads as a number when, spaces around it aside, it is an optional
// sign, digits with an optional fraction, and an optional exponent. None for
// anything else, including values beyond the range of a double.
std::optional<NumberText> numberText(QStringView field);

}  // namespace nocturna
