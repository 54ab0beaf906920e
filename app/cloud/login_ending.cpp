/*
 * Turns the outcome of a login request into a LoginEnding, and that ending into what others need:
 * a failure for request observers, a cause for the log, a SyncFailure for the status line. When a
 * reply came, its status alone decides between a refusal and another status; without one the
 * default kind, noReply, stands.
 */
#include "app/cloud/login_ending.h"

#include "app/cloud/api_paths.h"

namespace nocturna {

// The reply is rebuilt from the status alone, without body or final URL, and only for the two
// kinds that had one; for noReply it stays empty.
HttpFailure LoginEnding::asFailure() const {
    HttpFailure failure;
    failure.request.path = api::tokenPath;
    if (kind == Kind::refused || kind == Kind::answeredOtherwise) {
        failure.reply = HttpReply{.statusCode = status};
    }
    failure.message = reason;
    failure.socketError = noConnection;
    return failure;
}

LoginEnding LoginEnding::loggedInWith(GetTokenModel token) {
    LoginEnding ending;
    ending.kind = Kind::loggedIn;
    ending.token = std::move(token);
    return ending;
}

// The kind keeps its default, noReply, and noConnection stays false, so syncFailureOf reports
// noReply rather than noConnection.
LoginEnding LoginEnding::noUsableReply(QString reason) {
    LoginEnding ending;
    ending.reason = std::move(reason);
    return ending;
}

LoginEnding LoginEnding::of(const HttpFailure& failure) {
    LoginEnding ending;
    // With a reply, the reason stays empty and the status carries the cause.
    if (failure.reply) {
        ending.status = failure.reply->statusCode;
        ending.kind = refusesLogin(ending.status) ? Kind::refused : Kind::answeredOtherwise;
        return ending;
    }
    ending.reason = failure.message;
    ending.noConnection = failure.socketError;
    return ending;
}

QString loginFailureCause(const LoginEnding& ending) {
    switch (ending.kind) {
        case LoginEnding::Kind::loggedIn:
            break;
        case LoginEnding::Kind::refused:
            return QStringLiteral("the cloud refused the id or password (%1)").arg(ending.status);
        case LoginEnding::Kind::noReply:
            return QStringLiteral("no answer from the cloud (%1)").arg(ending.reason);
        case LoginEnding::Kind::answeredOtherwise:
            return QStringLiteral("the cloud answered with status %1").arg(ending.status);
    }
    return QString();
}

SyncFailure syncFailureOf(const LoginEnding& ending) {
    switch (ending.kind) {
        case LoginEnding::Kind::refused:
            return {SyncFailure::Kind::loginFailed};
        case LoginEnding::Kind::noReply:
            return {ending.noConnection ? SyncFailure::Kind::noConnection : SyncFailure::Kind::noReply};
        case LoginEnding::Kind::answeredOtherwise:
            return {SyncFailure::Kind::serverError, ending.status};
        case LoginEnding::Kind::loggedIn:
            break;
    }
    return {SyncFailure::Kind::other};
}

}  // namespace nocturna
