/*
 * Checks the search for Qt's Japanese catalogue and its effect on Qt's own dialogs. The search is
 * tried on temporary folders, the effect with the catalogue really installed on the machine.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include "app/window/qt_translations.h"

namespace nocturna::testing {
namespace {

TEST(QtJapanese, TheCatalogueBesideTheExecutableComesBeforeQtsOwn) {
    QTemporaryDir root;
    const QString beside = root.filePath(QStringLiteral("beside"));
    const QString qtOwn = root.filePath(QStringLiteral("qt"));
    const QString empty = root.filePath(QStringLiteral("empty"));
    for (const QString& folder : {beside, qtOwn, empty}) {
        QDir().mkpath(folder);
    }
    for (const QString& folder : {beside, qtOwn}) {
        // Empty files are enough, because the search is only asked for a path and nothing is
        // loaded.
        QFile catalogue(folder + QStringLiteral("/qtbase_ja.qm"));
        ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
    }
    // The order of the list decides: with a catalogue in both folders the first wins, a folder
    // without one is passed over, and with none at all the result is an empty string.
    EXPECT_EQ(findQtJapaneseCatalogue({beside, qtOwn}), beside + QStringLiteral("/qtbase_ja.qm"));
    EXPECT_EQ(findQtJapaneseCatalogue({empty, qtOwn}), qtOwn + QStringLiteral("/qtbase_ja.qm"));
    EXPECT_EQ(findQtJapaneseCatalogue({empty}), QString());
}

TEST(QtJapanese, QtsOwnDialogsSpeakJapaneseOnceTheCatalogueIsInstalled) {
    QTranslator* translator = installQtJapanese();
    ASSERT_NE(translator, nullptr) << "qtbase_ja.qm (Debian package qt6-translations-l10n) not found in "
                                   << qtCatalogueFolders().join(QStringLiteral(", ")).toStdString();
    {
        // The inner block destroys the dialogs before the translator is removed.
        QFileDialog picker;
        // The labels checked below belong to Qt's own dialog, not to the platform's.
        picker.setOption(QFileDialog::DontUseNativeDialog);
        picker.setFileMode(QFileDialog::Directory);
        EXPECT_EQ(picker.labelText(QFileDialog::Reject), QStringLiteral("キャンセル"));
        EXPECT_NE(picker.labelText(QFileDialog::LookIn), QStringLiteral("Look in:"));
        EXPECT_NE(picker.labelText(QFileDialog::FileName), QStringLiteral("Directory:"));
        // A label set by the program must win over the translated one.
        picker.setLabelText(QFileDialog::Accept, QStringLiteral("フォルダを変更"));
        EXPECT_EQ(picker.labelText(QFileDialog::Accept), QStringLiteral("フォルダを変更"));

        QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    }
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

}  // namespace
}  // namespace nocturna::testing
