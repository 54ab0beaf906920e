#pragma once

#include <QPointer>
#include <QWidget>

#include "app/platform/folder_picker.h"

namespace nocturna {

// The folder picker of the window: the toolkit's folder dialog, showing
// folders only, with our own text on its confirm button. A start folder that
// no longer exists (a drive taken away) opens the user's home instead.
class FolderDialogPicker final : public FolderPicker {
public:
    explicit FolderDialogPicker(QWidget* parent);

    QCoro::Task<std::optional<QString>> pickFolder(QString confirmText, QString startFolder) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace nocturna
