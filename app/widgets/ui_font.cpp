#include "app/widgets/ui_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>

namespace nocturna {
namespace {

// Japanese UI faces that also carry Latin letters: those of Windows first,
// then the common free one.
const QStringList preferredFamilies = {QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
                                       QStringLiteral("Noto Sans CJK JP")};

}  // namespace

void useJapaneseUiFont() {
    const auto installed = std::find_if(preferredFamilies.cbegin(), preferredFamilies.cend(),
                                        [](const QString& family) { return QFontDatabase::hasFamily(family); });
    if (installed == preferredFamilies.cend()) {
        // The platform's own fallback still finds the glyphs, at its cost.
        return;
    }
    // Built on the platform's own font each time, so a second call changes
    // nothing; that font stays behind the chosen family as the last resort.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QStringList families{*installed};
    families.append(font.families().isEmpty() ? QStringList{font.family()} : font.families());
    font.setFamilies(families);
    QApplication::setFont(font);
}

}  // namespace nocturna
