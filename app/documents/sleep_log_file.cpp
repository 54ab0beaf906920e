#include "app/documents/sleep_log_file.h"

#include "app/documents/logged_name.h"

namespace nocturna {

QString SleepLogFile::path() const { return folder.endsWith(QChar('/')) ? folder + key : folder + QChar('/') + key; }

QString SleepLogFile::listedPath() const {
    // A sub-folder's name holds no separator: the first '/' of the key is
    // the one between the sub-folder and the file.
    QString listed = listedFolder + key;
    const qsizetype between = listedFolder.size() + key.indexOf(QChar('/'));
    listed[between] = listedFolder.back();
    return loggedName(listed);
}

}  // namespace nocturna
