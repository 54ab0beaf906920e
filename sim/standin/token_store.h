#pragma once

#include <mutex>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nocturna::sim {

// The login tokens and access tokens issued by one run. Each is a fresh random
// text, so a test can search logs for it without false matches. Thread-safe.
class TokenStore {
public:
    TokenStore();

    std::string issueLoginToken();
    std::string issueAccessToken();
    bool isLoginToken(const std::string& token) const;
    bool isAccessToken(const std::string& token) const;
    // Takes back every token issued so far, as a restarted service would.
    void forgetAll();
    // Every token of either kind, in the order they were issued.
    std::vector<std::string> issued() const;

private:
    std::string issue(std::string_view prefix, std::set<std::string>& kind);

    mutable std::mutex mutex_;
    std::mt19937_64 random_;
    std::set<std::string> loginTokens_;
    std::set<std::string> accessTokens_;
    std::vector<std::string> issued_;
};

}  // namespace nocturna::sim
