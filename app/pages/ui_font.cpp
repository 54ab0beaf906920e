#include "pages/ui_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace nocturna {
namespace {

// Japanese UI faces that also carry Latin letters: those of Windows first,
// then the common free one.
const QStringList preferredFamilies = {QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
                                       QStringLiteral("Noto Sans CJK JP")};

}  // namespace

void useJapaneseUiFont() {
    QStringList families;
    for (const QString& family : preferredFamilies) {
        if (QFontDatabase::hasFamily(family)) {
            families.append(family);
            break;
        }
    }
    if (families.isEmpty()) {
        // The platform's own fallback still finds the glyphs, at its cost.
        return;
    }
    // Built on the platform's own font each time, so a second call changes nothing.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    families.append(font.families().isEmpty() ? QStringList{font.family()} : font.families());
    font.setFamilies(families);
    QApplication::setFont(font);
}

}  // namespace nocturna
