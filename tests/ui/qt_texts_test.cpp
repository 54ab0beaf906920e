/*
 * Checks that Qt's standard buttons carry Japanese texts while the translator from
 * `useJapaneseQtTexts()` is in use.
 */
#include "app/pages/qt_texts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

namespace nocturna::testing {
namespace {

// Qt's standard buttons speak Japanese once its catalogue is in use.
TEST(QtTexts, StandardButtonsSpeakJapanese) {
    QTranslator* texts = useJapaneseQtTexts();
    // Null means the catalogue was not found; the test is then skipped, not failed.
    if (texts == nullptr) {
        GTEST_SKIP() << "Qt's Japanese catalogue qtbase_ja.qm is not installed (Debian: qt6-translations-l10n)";
    }
    const QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().toStdString(), "はい(&Y)");
    // The translator is taken out and deleted here so that later tests in the same process see
    // Qt's default texts.
    QCoreApplication::removeTranslator(texts);
    delete texts;
}

}  // namespace
}  // namespace nocturna::testing
