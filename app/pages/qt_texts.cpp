/*
 * Looks for a Japanese qtbase catalogue in two folders in turn and installs the first that loads.
 */
#include "app/pages/qt_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

namespace nocturna {

QTranslator* useJapaneseQtTexts() {
    auto* texts = new QTranslator(QCoreApplication::instance());
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    for (const QString& folder : {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        // For ja_JP this tries qtbase_ja_JP.qm and then shorter names such as qtbase_ja.qm.
        if (texts->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(texts);
            return texts;
        }
    }
    // Freed here, or it would stay a child of the application unused.
    delete texts;
    return nullptr;
}

}  // namespace nocturna
