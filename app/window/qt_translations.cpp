/*
 * Finds Qt's Japanese catalogue and installs it in the application. The first folder with a file
 * of that name wins, and the application object must exist before any of this runs with the
 * default folders.
 */
#include "app/window/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace nocturna {
namespace {

const QString catalogueName = QStringLiteral("qtbase_ja.qm");

}  // namespace

QStringList qtCatalogueFolders() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString findQtJapaneseCatalogue(const QStringList& folders) {
    for (const QString& folder : folders) {
        const QFileInfo catalogue(QDir(folder), catalogueName);
        if (catalogue.isFile()) {
            return catalogue.absoluteFilePath();
        }
    }
    return QString();
}

QTranslator* installQtJapanese(const QStringList& folders) {
    const QString catalogue = findQtJapaneseCatalogue(folders);
    if (catalogue.isEmpty()) {
        return nullptr;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(catalogue) || !QCoreApplication::installTranslator(translator)) {
        // A catalogue that cannot be loaded gives the same null as a missing one. Deleting the
        // translator also takes it off the application's list.
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace nocturna
