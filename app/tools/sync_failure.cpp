/*
 * Sorts failures into the kinds of SyncFailure and gives each kind its Japanese text for the user.
 * Failed requests are judged by reply, path and status, other exceptions by their type.
 */
#include "app/tools/sync_failure.h"

#include "app/http_tools/http_exchange.h"
#include "app/tools/folder_not_found.h"

namespace nocturna {
namespace {

// A refusal on these paths means the office's login was not accepted.
bool isLoginPath(const QString& path) {
    return path == QLatin1String("velmoraapi/token") || path == QLatin1String("velmoraapi/accesstoken");
}

}  // namespace

SyncFailure syncFailureOf(const HttpFailure& failure) {
    if (failure.reply) {
        // A 401 on a login path gives loginFailed, but a 503 there gives serverError with 503,
        // since the server's own trouble says nothing about the login. A 401 on another path is a
        // serverError too.
        if (isLoginPath(failure.request.path) && failure.reply->statusCode >= 400 && failure.reply->statusCode < 500) {
            return {SyncFailure::Kind::loginFailed};
        }
        return {SyncFailure::Kind::serverError, failure.reply->statusCode};
    }
    return {failure.socketError ? SyncFailure::Kind::noConnection : SyncFailure::Kind::noReply};
}

std::optional<SyncFailure> syncFailureOf(const std::exception& error) {
    if (dynamic_cast<const FolderNotFoundError*>(&error)) {
        return SyncFailure{SyncFailure::Kind::folderMissing};
    }
    // No value means that the type names no cause, which leaves the caller free to look for one
    // elsewhere.
    return std::nullopt;
}

QString syncFailureReason(const SyncFailure& failure) {
    // Without a default label the compiler can warn when a new kind has no text; "other" shares
    // the general text after the switch.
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
            return QStringLiteral("フォルダが見つかりません");
        case SyncFailure::Kind::folderNotSet:
            return QStringLiteral("フォルダ未設定");
        case SyncFailure::Kind::recordUnusable:
            return QStringLiteral("送信記録を使えません");
        case SyncFailure::Kind::other:
            break;
    }
    return QStringLiteral("処理エラー");
}

}  // namespace nocturna
