#include "app/scan/alarm_pass.h"

#include "app/documents/files_in_folder.h"
#include "app/logs/log_files.h"
#include "app/scan/alarm_file_upload.h"

namespace nocturna {

QCoro::Task<AlarmFolderPass> runAlarmPass(ScanServices& services, HttpFailureWatch* cycleWatch) {
    QString text = QStringLiteral("AlarmFolder scanning begin\n");
    const std::optional<QString> folder = services.context.prefs().getString(alarmFolderKey);
    if (!folder) {
        services.logs.write(text + QStringLiteral("AlarmFolder is null, scanning end."), category::alarmInfo);
        co_return AlarmFolderPass{.folderProblem = SyncFailure{.kind = SyncFailure::Kind::folderNotSet,
                                                               .folder = SyncFailure::Folder::alarm}};
    }
    text += QStringLiteral("-> ") + *folder;
    const QList<FoundFile> files =
        filesEndingWith(services.seams.platform(), *folder, QStringLiteral("NemuriScanAlarmInfo.xml"));
    for (const FoundFile& file : files) {
        text += QStringLiteral("\nProcess file ") + file.listedPath;
    }
    AlarmFolderPass pass;
    if (files.isEmpty()) {
        text += QStringLiteral("\nNo file named NemuriScanAlarmInfo.xml in the folder: no alarm can be sent.");
        pass.folderProblem = SyncFailure{.kind = SyncFailure::Kind::fileMissing, .folder = SyncFailure::Folder::alarm};
    }
    services.logs.write(text, category::alarmInfo);
    DeliveryCount& count = pass.count;
    for (const FoundFile& file : files) {
        if (const std::optional<DeliveryCount> fileCount =
                co_await uploadNewAlarmsOf(services, file.path, cycleWatch)) {
            count += *fileCount;
        } else {
            services.logs.write(QStringLiteral("AlarmInfo skipped ") + file.listedPath +
                                    QStringLiteral(": not a readable alarm-info document"),
                                category::alarmInfo);
        }
    }
    co_return pass;
}

}  // namespace nocturna
