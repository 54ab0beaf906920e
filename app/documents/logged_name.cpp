/*
 * Rewrites control characters as visible escapes so that a text stays on one log line.
 */
#include "app/documents/logged_name.h"

#include <algorithm>

namespace nocturna {

QString loggedName(const QString& text) {
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
    // The usual case: the text is returned as it is, sharing its data instead of building a new
    // string.
    if (std::none_of(text.begin(), text.end(), isControl)) {
        return text;
    }
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'\n':
                escaped += QStringLiteral("\\n");
                break;
            case u'\r':
                escaped += QStringLiteral("\\r");
                break;
            case u'\t':
                escaped += QStringLiteral("\\t");
                break;
            default:
                if (isControl(c)) {
                    // Two hexadecimal digits, padded with zero: 0x07 becomes "\x07" and 0x7f
                    // becomes "\x7f".
                    escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

}  // namespace nocturna
