#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

namespace nocturna {

// Where Qt's own Japanese texts (the folder picker's labels, the buttons of
// the message boxes) are looked for, in this order: "translations" beside
// the executable, as an installation on Windows carries them, then the
// translations folder of the Qt in use.
QStringList qtCatalogueFolders();

// The Japanese catalogue of Qt's base module ("qtbase_ja.qm") in the first
// of the folders that holds one; empty when none does.
QString findQtJapaneseCatalogue(const QStringList& folders);

// Loads that catalogue into the application, which owns the translator; the
// translator, or nothing when no catalogue was found (Qt's dialogs then stay
// in English). The program's own texts are not translated.
QTranslator* installQtJapanese(const QStringList& folders = qtCatalogueFolders());

}  // namespace nocturna
