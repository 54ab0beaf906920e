/*
 * Sorts a failed request or an exception into a SyncFailure. For a request, the presence of a
 * reply is checked first, then its path and status; without a reply, the socket error decides.
 */
#include "app/outcome/sync_failure.h"

#include "app/documents/folder_not_found.h"
#include "app/http/http_exchange.h"
#include "app/record/kept_keys_file.h"

namespace nocturna {
namespace {

// A refusal on these paths means the office's login was not accepted.
bool isLoginPath(const QString& path) {
    return path == QLatin1String("velmoraapi/token") || path == QLatin1String("velmoraapi/accesstoken");
}

}  // namespace

// So 401 counts as a refusal, while 408, 429 and 500 do not.
bool refusesLogin(int status) { return status >= 400 && status < 500 && status != 408 && status != 429; }

SyncFailure syncFailureOf(const HttpFailure& failure) {
    if (failure.reply) {
        // Both conditions are needed: 401 on a login path is a failed login, but 500 there, or 401
        // elsewhere, is a server error that keeps its status.
        if (isLoginPath(failure.request.path) && refusesLogin(failure.reply->statusCode)) {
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
    if (dynamic_cast<const KeptKeysUnreadable*>(&error)) {
        return SyncFailure{SyncFailure::Kind::recordUnusable};
    }
    return std::nullopt;
}

}  // namespace nocturna
