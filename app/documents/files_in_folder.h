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

// The names of the files directly in `folder` that end with `suffix`
// (exactly, in this case), in the order the file system lists them. Throws
// when the folder cannot be listed.
QStringList fileNamesEndingWith(const QString& folder, const QString& suffix);

// The same files, each with its paths, listed as `platform` writes paths.
QList<FoundFile> filesEndingWith(const Platform& platform, const QString& folder, const QString& suffix);

}  // namespace nocturna
