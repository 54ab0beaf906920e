/*
 * Checks which font families really draw the window's texts once useJapaneseUiFont() has changed
 * the application font. That font is shared by the whole process, so the fixture puts it back
 * after each test. Both tests compare the result with the system's general font and skip when the
 * family lists are equal.
 */
#include "app/widgets/ui_font.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "app/widgets/app_texts.h"

namespace nocturna::testing {
namespace {

QFont platformFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

// The family that actually drew each run of the text.
QStringList familiesDrawing(const QString& text, const QFont& font) {
    // Glyph runs exist only for lines already laid out, so the text gets one line first. Each run
    // carries the font Qt resolved for it, which can differ from the one requested.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        families.append(run.rawFont().familyName());
    }
    return families;
}

class UiFontTest : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setFont(saved_); }

private:
    // Initialised as the fixture is constructed, before the test body can change the font.
    QFont saved_ = QApplication::font();
};

// Japanese and Latin letters of the window's texts come from the one chosen
// family, plain and bold, so no fallback font is ever looked up or loaded.
TEST_F(UiFontTest, WindowTextsAreDrawnInTheChosenFamilyWithoutFallback) {
    useJapaneseUiFont();
    QFont font = QApplication::font();
    if (font.families() == platformFont().families()) {
        GTEST_SKIP() << "none of the preferred Japanese families is installed";
    }
    const QString chosen = font.families().constFirst();
    for (const bool bold : {false, true}) {
        font.setBold(bold);
        for (const QString& text : {texts::appTitle, texts::syncButton, texts::noStateFolder, texts::versionContent}) {
            const QStringList families = familiesDrawing(text, font);
            // With no runs the loop below would pass without comparing anything.
            ASSERT_FALSE(families.isEmpty()) << text.toStdString();
            for (const QString& family : families) {
                EXPECT_EQ(family, chosen) << text.toStdString() << (bold ? " (bold)" : "");
            }
        }
    }
}

TEST_F(UiFontTest, ThePlatformFontStaysTheLastResortAndASecondCallChangesNothing) {
    const QFont platform = platformFont();
    useJapaneseUiFont();
    const QFont once = QApplication::font();
    if (once.families() == platform.families()) {
        GTEST_SKIP() << "none of the preferred Japanese families is installed";
    }
    useJapaneseUiFont();
    const QFont twice = QApplication::font();
    EXPECT_EQ(twice.families(), once.families());
    // Chosen family first, platform family last; a second call that prepended again would give 3.
    EXPECT_EQ(twice.families().size(), 2);
    EXPECT_EQ(twice.families().constLast(), platform.families().value(0, platform.family()));
    EXPECT_EQ(twice.pointSizeF(), platform.pointSizeF());
}

}  // namespace
}  // namespace nocturna::testing
