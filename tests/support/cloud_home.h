#pragma once

#include "sim/sample_data/sample_data.h"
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
    // Generated sample folders (two days of `sensors` sensors) in "data",
    // chosen as the three input folders, with the stand-in restarted on their
    // parameters and a login made: the ground a whole scan cycle runs on.
    sim::SampleTree useSampleFolders(int sensors, unsigned seed);
    nlohmann::ordered_json requestsTo(const std::string& path) const;
    // Every log file of the home, concatenated.
    QString allLogs() const;

    std::unique_ptr<sim::CloudStandin> standin;
};

}  // namespace nocturna::testing
