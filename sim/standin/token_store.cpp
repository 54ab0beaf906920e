/*
 * Issues random login and access tokens and tells whether a text is a current one. Both kinds go
 * through one private helper, which adds the token to the set of its kind and to a shared history,
 * under the one mutex that guards all the state.
 */
#include "sim/standin/token_store.h"

#include <cstdio>

namespace nocturna::sim {

TokenStore::TokenStore() : random_(std::random_device{}()) {}

std::string TokenStore::issueLoginToken() { return issue("tk-", loginTokens_); }

std::string TokenStore::issueAccessToken() { return issue("at-", accessTokens_); }

bool TokenStore::isLoginToken(const std::string& token) const {
    const std::lock_guard lock(mutex_);
    return loginTokens_.contains(token);
}

bool TokenStore::isAccessToken(const std::string& token) const {
    const std::lock_guard lock(mutex_);
    return accessTokens_.contains(token);
}

// The history in issued_ stays, so issued() still lists tokens that the checks no longer accept.
void TokenStore::forgetAll() {
    const std::lock_guard lock(mutex_);
    loginTokens_.clear();
    accessTokens_.clear();
}

std::vector<std::string> TokenStore::issued() const {
    const std::lock_guard lock(mutex_);
    return issued_;
}

std::string TokenStore::issue(std::string_view prefix, std::set<std::string>& kind) {
    const std::lock_guard lock(mutex_);
    std::string token(prefix);
    // Two 64-bit draws, each padded to 16 hex digits, give "tk-" plus 32 digits; the 17th char
    // holds the closing null.
    for (int part = 0; part < 2; ++part) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random_()));
        token += hex;
    }
    kind.insert(token);
    issued_.push_back(token);
    return token;
}

}  // namespace nocturna::sim
