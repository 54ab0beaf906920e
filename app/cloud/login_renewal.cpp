/*
 * Keeps the state of one renewal at a time for a caller that asks mayBegin, then calls begin and
 * later finish; begin itself checks nothing.
 */
#include "app/cloud/login_renewal.h"

#include <stdexcept>

namespace nocturna {
namespace {

constexpr qint64 secondsBetweenRenewals = 60;

}  // namespace

LoginCredentials LoginRenewal::credentials() const {
    if (!source_) {
        throw std::runtime_error("no login credentials are known before the start-up has read the configuration");
    }
    return source_();
}

// 59 seconds after the last begin is too early, 60 is enough. A clock set back also permits one,
// or renewals would wait until it caught up.
bool LoginRenewal::mayBegin(const QDateTime& now) const {
    return !running_ && (!lastBegun_ || lastBegun_->secsTo(now) >= secondsBetweenRenewals || now < *lastBegun_);
}

void LoginRenewal::begin(const QDateTime& now) {
    running_ = true;
    lastBegun_ = now;
}

void LoginRenewal::finish(bool renewed) {
    // Cleared before the signal, so a directly connected slot sees no renewal running.
    running_ = false;
    Q_EMIT finished(renewed);
}

void LoginRenewal::noteEnding(const LoginEnding& ending) {
    lastEnding_ = ending;
    lastEnding_->token.reset();
    if (ending.kind == LoginEnding::Kind::loggedIn) {
        Q_EMIT loggedIn();
    } else if (ending.kind == LoginEnding::Kind::refused) {
        Q_EMIT refused();
    }
}

}  // namespace nocturna
