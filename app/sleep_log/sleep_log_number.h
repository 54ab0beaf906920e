#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace nocturna {

// The canonical decimal text of a field that reads as a number: an integer
// without sign or leading zeros ("007" gives "7", "-0" gives "0"), a fraction
// in the shortest form that keeps its value and always with a point ("1.50"
// gives "1.5", "2e3" gives "2000.0").
// A field reads as a number when, spaces around it aside, it is an optional
// sign, digits with an optional fraction, and an optional exponent. None for
// anything else, including values beyond the range of a double. The field is
// given as its bytes: every character of a number is ASCII, and a byte from
// 0x80 up, part of another character in UTF-8 and Shift_JIS alike, makes it
// no number.
std::optional<QString> numberText(QByteArrayView field);

}  // namespace nocturna
