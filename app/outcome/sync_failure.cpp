#include "app/outcome/sync_failure.h"

#include "app/documents/folder_not_found.h"
#include "app/http/http_exchange.h"

namespace nocturna {
namespace {

// A refusal on these paths means the office's login was not accepted.
bool isLoginPath(const QString& path) {
    return path == QLatin1String("velmoraapi/token") || path == QLatin1String("velmoraapi/accesstoken");
}

// The folder as the settings page labels its row, so that the user finds
// where to fix it; nothing when unnamed.
QString folderName(SyncFailure::Folder folder) {
    switch (folder) {
        case SyncFailure::Folder::alarm:
            return QStringLiteral("AlarmInfoフォルダ");
        case SyncFailure::Folder::state:
            return QStringLiteral("StateInfoフォルダ");
        case SyncFailure::Folder::sleepLog:
            return QStringLiteral("日誌情報フォルダ");
        case SyncFailure::Folder::unnamed:
            break;
    }
    return QString();
}

// The one file the sensor system writes into the folder.
QString fileName(SyncFailure::Folder folder) {
    switch (folder) {
        case SyncFailure::Folder::alarm:
            return QStringLiteral("アラームファイル");
        case SyncFailure::Folder::state:
            return QStringLiteral("状態ファイル");
        case SyncFailure::Folder::sleepLog:
        case SyncFailure::Folder::unnamed:
            break;
    }
    return QStringLiteral("ファイル");
}

}  // namespace

SyncFailure syncFailureOf(const HttpFailure& failure) {
    if (failure.reply) {
        if (isLoginPath(failure.request.path) && failure.reply->statusCode >= 400 && failure.reply->statusCode < 500) {
            return {SyncFailure::Kind::loginFailed};
        }
        return {SyncFailure::Kind::serverError, failure.reply->statusCode};
    }
    return {failure.socketError ? SyncFailure::Kind::noConnection : SyncFailure::Kind::noReply};
}

std::optional<SyncFailure> syncFailureOf(const std::exception& error, SyncFailure::Folder folder) {
    if (dynamic_cast<const FolderNotFoundError*>(&error)) {
        return SyncFailure{.kind = SyncFailure::Kind::folderMissing, .folder = folder};
    }
    return std::nullopt;
}

QString syncFailureReason(const SyncFailure& failure) {
    switch (failure.kind) {
        case SyncFailure::Kind::noConnection:
            return QStringLiteral("接続できません");
        case SyncFailure::Kind::noReply:
            return QStringLiteral("応答がありません");
        case SyncFailure::Kind::serverError:
            return QStringLiteral("サーバーエラー %1").arg(failure.status);
        case SyncFailure::Kind::loginFailed:
            return QStringLiteral("ログイン失敗");
        case SyncFailure::Kind::folderMissing:
            if (failure.folder != SyncFailure::Folder::unnamed) {
                return folderName(failure.folder) + QStringLiteral("が見つかりません");
            }
            return QStringLiteral("フォルダが見つかりません");
        case SyncFailure::Kind::folderNotSet:
            if (failure.folder != SyncFailure::Folder::unnamed) {
                return folderName(failure.folder) + QStringLiteral("未設定");
            }
            return QStringLiteral("フォルダ未設定");
        case SyncFailure::Kind::fileMissing:
            if (failure.folder == SyncFailure::Folder::unnamed) {
                return fileName(failure.folder) + QStringLiteral("がありません");
            }
            return fileName(failure.folder) + QStringLiteral("がありません（") + folderName(failure.folder) +
                   QStringLiteral("）");
        case SyncFailure::Kind::recordUnusable:
            return QStringLiteral("送信記録を使えません");
        case SyncFailure::Kind::other:
            break;
    }
    return QStringLiteral("処理エラー");
}

}  // namespace nocturna
