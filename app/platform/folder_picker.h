#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace nocturna {

// Asks the user for a folder, starting at `startFolder`; no value when the
// user cancels.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString confirmText, QString startFolder) = 0;
};

}  // namespace nocturna
