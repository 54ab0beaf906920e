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

bool LoginRenewal::mayBegin(const QDateTime& now) const {
    return !running_ && (!lastBegun_ || lastBegun_->secsTo(now) >= secondsBetweenRenewals || now < *lastBegun_);
}

void LoginRenewal::begin(const QDateTime& now) {
    running_ = true;
    lastBegun_ = now;
}

void LoginRenewal::finish(bool renewed) {
    running_ = false;
    Q_EMIT finished(renewed);
    if (!renewed) {
        Q_EMIT failed();
    }
}

}  // namespace nocturna
