#pragma once

#include "sim/standin/cloud_standin.h"
#include "tests/support/temp_home.h"

#include <memory>

namespace nocturna::testing {

// A temporary home with the stand-in cloud running in-process and the
// client pointed at it; tokens start absent.
class CloudHome : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    void startStandin(sim::CloudStandinOptions options = {});
    nlohmann::ordered_json requestsTo(const std::string& path) const;
    // Every log file of the home, concatenated.
    QString allLogs() const;

    std::unique_ptr<sim::CloudStandin> standin;
};

}  // namespace nocturna::testing
