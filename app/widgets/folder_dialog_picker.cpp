#include "app/widgets/folder_dialog_picker.h"

#include <qcoro/qcorosignal.h>

#include <QDir>
#include <QFileDialog>

namespace nocturna {

FolderDialogPicker::FolderDialogPicker(QWidget* parent) : parent_(parent) {}

QCoro::Task<std::optional<QString>> FolderDialogPicker::pickFolder(QString confirmText, QString startFolder) {
    // The same dialog QFileDialog::getExistingDirectory opens, built by hand
    // because that call cannot name the confirm button and would block the
    // event loop in a nested one.
    QPointer<QFileDialog> dialog = new QFileDialog(parent_);
    dialog->setObjectName(QStringLiteral("folderPicker"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // The toolkit's own dialog: a native one cannot rename its confirm button.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLabelText(QFileDialog::Accept, confirmText);
    dialog->setDirectory(QDir(startFolder).exists() ? startFolder : QDir::homePath());
    dialog->open();
    // The awaited signal resumes us through the event loop with the dialog as
    // context, so the dialog is deleted only after we have read it.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) {
        co_return std::nullopt;
    }
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty()) {
        co_return std::nullopt;
    }
    co_return chosen.constFirst();
}

}  // namespace nocturna
