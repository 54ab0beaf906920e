#pragma once

#include <QString>
#include <QStringList>

namespace nocturna {

// Hides passwords, tokens and residents' names and notes in any text that
// leaves the PC for support. The program's own log entries mask them
// already; a log written by an earlier version, a cloud's error page that
// echoed a request, or a file edited by hand need not, so every text is
// masked again on its way out: the value after each such key, whether
// written as JSON ("pw": "…") or as a form field (pw=…), and every known
// value wherever it stands.
class SecretsInText {
public:
    // A value to hide wherever it appears: a password, a token, a
    // resident's name. Values of one character are not taken: they would
    // hide every such letter of the text while guarding nothing.
    void addKnownValue(const QString& value);

    QString masked(QString text) const;

private:
    QStringList knownValues_;
};

}  // namespace nocturna
