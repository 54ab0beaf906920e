#pragma once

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
// token (it forgot the tokens it issued, or they expired or were rotated): an
// agent that runs for months must not depend on its first login. At most one
// renewal runs at a time, and one begins at most once a minute, the shortest
// timer period, so a cycle logs in once however many of its requests were
// refused. Lives on the event-loop thread.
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
    // Ends the running renewal; `failed` follows `finished` when it did not renew.
    void finish(bool renewed);

Q_SIGNALS:
    void finished(bool renewed);
    // The login was refused even when made afresh: the user must act.
    void failed();

private:
    CredentialSource source_;
    bool running_ = false;
    std::optional<QDateTime> lastBegun_;
};

}  // namespace nocturna
