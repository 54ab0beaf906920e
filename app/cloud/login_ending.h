#pragma once

#include "app/http/http_exchange.h"
#include "app/outcome/sync_failure.h"
#include "app/payloads/get_token_model.h"

#include <QString>

#include <optional>

namespace nocturna {

// How one login ended: with a login token, or why without one. Only a
// refusal says that the id or password is wrong and needs the user; the
// other endings (a cloud that is restarting, a line that dropped) pass by
// themselves, and the next cycle logs in again.
struct LoginEnding {
    enum class Kind {
        loggedIn,
        // The cloud answered with a status that refuses the id or password.
        refused,
        // No reply, or none that could be used.
        noReply,
        // Another status: the cloud is busy or failing.
        answeredOtherwise,
    };

    Kind kind = Kind::noReply;
    // The status of the reply, for a refusal or another status.
    int status = 0;
    // Why no reply came: the network's or the reader's own words, which
    // never quote the request, so they hold no password.
    QString reason;
    // For no reply: not even a connection could be made or kept.
    bool noConnection = false;
    // The login reply, when logged in.
    std::optional<GetTokenModel> token;

    explicit operator bool() const { return kind == Kind::loggedIn; }

    // The failure of the login request, as an observer of the request hears
    // of it; for a login that succeeded, a failure of no kind.
    HttpFailure asFailure() const;

    static LoginEnding loggedInWith(GetTokenModel token);
    static LoginEnding noUsableReply(QString reason);
    // The ending of a login request that failed so.
    static LoginEnding of(const HttpFailure& failure);
};

// Why the login failed, as the day's log says it: "the cloud refused the id
// or password (401)", "no answer from the cloud (Connection refused)", "the
// cloud answered with status 503". Empty for a login that succeeded.
QString loginFailureCause(const LoginEnding& ending);

// What the status line shows of a failed login: "ログイン失敗" only for a
// refusal; otherwise the connection or server failure.
SyncFailure syncFailureOf(const LoginEnding& ending);

}  // namespace nocturna
