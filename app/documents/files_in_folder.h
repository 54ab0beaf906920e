#pragma once

#include "app/platform/platform.h"

#include <QString>
#include <QStringList>

namespace nocturna {

// One file found in an input folder: the path to open and the path as the
// platform writes it, control characters escaped, for the log.
struct FoundFile {
    QString name;
    QString path;
    QString listedPath;
};

// The files directly in `folder` whose names end with `suffix` (exactly, in
// this case), in the order the file system lists them, listed as `platform`
// writes paths. Throws when the folder cannot be listed.
QList<FoundFile> filesEndingWith(const Platform& platform, const QString& folder, const QString& suffix);

}  // namespace nocturna
