/*
 * Implements the fakes' answers from fields that a test sets, and keeps counts and call lists for
 * it to check afterwards.
 */
#include "tests/support/fakes.h"

#include <stdexcept>

namespace nocturna::testing {

std::optional<QString> FakePlatform::environment(const QString& name) const {
    // A variable set to an empty string is still returned; only an absent one gives nullopt.
    if (!variables.contains(name)) {
        return std::nullopt;
    }
    return variables.value(name);
}

QString FakePlatform::supportFolder() const {
    if (support.isEmpty()) {
        throw std::runtime_error("no support folder in this test");
    }
    return support;
}

std::vector<DriveSpace> FakePlatform::drives() const {
    if (drivesFail) {
        throw std::runtime_error("drive query failed");
    }
    return driveList;
}

std::shared_ptr<LoadingHandle> RecordingToast::showLoading() {
    ++overlaysShown;
    ++overlaysOpen;
    // The callback captures this toast by raw pointer, so the toast must outlive any handle that
    // may still run it.
    return std::make_shared<LoadingHandle>([this] { --overlaysOpen; });
}

QStringList RecordingToast::textList() const {
    QStringList list;
    for (const Shown& shown : texts) {
        list << shown.text;
    }
    return list;
}

QCoro::Task<QString> FakeChannel::invokeString(QString method, QString argument) {
    // Recorded before the answer check, so calls that end in ChannelError are listed too.
    calls << method + ' ' + argument;
    if (!answer) {
        throw ChannelError(QStringLiteral("channel-error"), QStringLiteral("no plugin"));
    }
    co_return answer(method, argument);
}

}  // namespace nocturna::testing
