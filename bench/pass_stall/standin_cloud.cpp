#include "bench/pass_stall/standin_cloud.h"

#include "sim/standin/cloud_standin.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <stdexcept>

namespace nocturna::bench {
namespace {

class InProcessStandin : public StandinCloud {
public:
    InProcessStandin(const QString& paramsFile, const QString& recordFile)
        : standin_([&] {
              // The options are built in a lambda called on the spot, because standin_ needs them
              // complete in the initializer list.
              sim::CloudStandinOptions options;
              options.paramsFile = paramsFile.toStdString();
              options.recordFile = recordFile.toStdString();
              return options;
          }()) {
        standin_.start();
    }
    ~InProcessStandin() override { standin_.stop(); }

    QString baseUrl() const override { return QString::fromStdString(standin_.baseUrl()); }

private:
    sim::CloudStandin standin_;
};

// The first line of the file once the program has written it whole.
QString firstLineWithin(const QString& path, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            // Only text ended by a newline is taken: "80" read while "8080" is still being written
            // is left for the next try. An empty first line has its newline at 0 and is waited on
            // as well.
            if (const qsizetype end = text.indexOf('\n'); end > 0) {
                return QString::fromUtf8(text.left(end)).trimmed();
            }
        }
        // Blocks the calling thread, its event loop included, so this wait belongs in the set-up,
        // before a heartbeat runs.
        QThread::msleep(10);
    }
    return QString();
}

class ChildStandin : public StandinCloud {
public:
    ChildStandin(const QString& program, const QString& paramsFile, const QString& recordFile,
                 const QString& portFile) {
        // Its output goes to a file: a pipe nobody reads would stall it, and
        // reading one would add work to the loop that is being measured.
        process_.setStandardOutputFile(portFile);
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--params"), paramsFile,
                                 QStringLiteral("--record"), recordFile});
        if (!process_.waitForStarted(10000)) {
            throw std::runtime_error("cannot start " + program.toStdString());
        }
        bool isPort = false;
        // A timeout yields an empty string, which toInt refuses, so a silent child and one that
        // prints something other than a number end in the same error.
        port_ = firstLineWithin(portFile, 10000).toInt(&isPort);
        if (!isPort) {
            // The destructor does not run for an object whose constructor throws, so the child is
            // ended here.
            process_.kill();
            process_.waitForFinished(10000);
            throw std::runtime_error(program.toStdString() + " did not name its port");
        }
    }
    ~ChildStandin() override {
        // The child is first asked to end and is killed only if it is still running after 10
        // seconds. With the second wait, destruction can block for about 20 seconds.
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    QString baseUrl() const override { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

private:
    QProcess process_;
    int port_ = 0;
};

}  // namespace

std::unique_ptr<StandinCloud> startStandinInProcess(const QString& paramsFile, const QString& recordFile) {
    return std::make_unique<InProcessStandin>(paramsFile, recordFile);
}

std::unique_ptr<StandinCloud> startStandinProcess(const QString& program, const QString& paramsFile,
                                                  const QString& recordFile, const QString& portFile) {
    return std::make_unique<ChildStandin>(program, paramsFile, recordFile, portFile);
}

}  // namespace nocturna::bench
