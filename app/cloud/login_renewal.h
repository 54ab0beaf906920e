#pragma once

#include "app/cloud/login_ending.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace nocturna {

struct LoginCredentials {
    QString id;
    QString pw;
};

// The state of logging in again when the cloud no longer accepts the login
// token (it forgot the tokens it issued, or they expired or were rotated), or
// when a timer finds none because no login got through yet: an agent that
// runs for months must not depend on its first login. At most one renewal
// runs at a time, and one begins at most once a minute, the shortest timer
// period, so a cycle logs in once however many of its requests were refused.
// It also tells whoever listens how each login of the run ended, whoever
// made it. Lives on the event-loop thread.
class LoginRenewal : public QObject {
    Q_OBJECT

public:
    // Where the id and password of a login come from; read at each login, so
    // that a password corrected in the configuration file is used at once.
    // The source throws when it has none.
    using CredentialSource = std::function<LoginCredentials()>;

    void setCredentialSource(CredentialSource source) { source_ = std::move(source); }
    // Throws std::runtime_error when no source was set, or what the source throws.
    LoginCredentials credentials() const;

    bool running() const { return running_; }
    // Whether a renewal may begin at `now`.
    bool mayBegin(const QDateTime& now) const;
    void begin(const QDateTime& now);
    // Ends the running renewal.
    void finish(bool renewed);

    // Takes note of how a login ended and tells the listeners when it
    // logged in or was refused; an ending without a reply tells nobody.
    void noteEnding(const LoginEnding& ending);
    // How the last login of the run ended, without its token; nothing
    // before the first.
    const std::optional<LoginEnding>& lastEnding() const { return lastEnding_; }

Q_SIGNALS:
    void finished(bool renewed);
    // A login got a token.
    void loggedIn();
    // The cloud refused the id or password of a login: the user must act.
    void refused();

private:
    CredentialSource source_;
    bool running_ = false;
    std::optional<QDateTime> lastBegun_;
    std::optional<LoginEnding> lastEnding_;
};

}  // namespace nocturna
