#include "app/support/secrets_in_text.h"

#include <QRegularExpression>

namespace nocturna {
namespace {

constexpr auto secretMask = QLatin1String("******");

// The keys whose values never leave the PC, in any mix of cases.
const QString maskedKeys = QStringLiteral("pw|token|accesstoken|sensor_uname|sensor_rname");

// "key": "value", the value with its escapes; also a value that is not text.
const QRegularExpression& jsonMember() {
    static const QRegularExpression pattern(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)").arg(maskedKeys),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// key=value of a form body or a query, up to the next field.
const QRegularExpression& formField() {
    static const QRegularExpression pattern(QStringLiteral("((?:^|[?&\\s])(?:%1)=)[^&\\s]*").arg(maskedKeys),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

}  // namespace

void SecretsInText::addKnownValue(const QString& value) {
    if (value.size() > 1 && !knownValues_.contains(value)) {
        knownValues_.append(value);
    }
}

QString SecretsInText::masked(QString text) const {
    // The known values first: a JSON escape in front of one would otherwise
    // be left half masked by the key patterns.
    for (const QString& value : knownValues_) {
        text.replace(value, secretMask);
    }
    text.replace(jsonMember(), QStringLiteral("\\1\"") + secretMask + QStringLiteral("\""));
    text.replace(formField(), QStringLiteral("\\1") + secretMask);
    return text;
}

}  // namespace nocturna
