#pragma once

#include <QString>

#include <memory>

namespace nocturna::bench {

// The stand-in cloud a pass uploads to, on loopback, handing out the
// parameters of a sample tree and appending every request it receives to a
// record file (one JSON line each).
class StandinCloud {
public:
    virtual ~StandinCloud() = default;
    // "http://127.0.0.1:PORT/".
    virtual QString baseUrl() const = 0;
};

// On a thread of this process, as the integration tests run it: its memory
// and CPU time count in this process's figures.
std::unique_ptr<StandinCloud> startStandinInProcess(const QString& paramsFile, const QString& recordFile);

// The stand-in program `program` as a child process, so that this process's
// figures are the client's alone. Throws std::runtime_error when it does not
// start or name its port within ten seconds.
std::unique_ptr<StandinCloud> startStandinProcess(const QString& program, const QString& paramsFile,
                                                  const QString& recordFile, const QString& portFile);

}  // namespace nocturna::bench
