#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace nocturna {

// An error answer of the native plugin, or a channel that cannot deliver.
class ChannelError : public std::runtime_error {
public:
    ChannelError(QString code, QString message)
        : std::runtime_error(QStringLiteral("PlatformException(%1, %2)").arg(code, message).toStdString()),
          code_(std::move(code)),
          message_(std::move(message)) {}
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }

private:
    QString code_;
    QString message_;
};

// The "kivrin" method channel as the application sees it: one call with a
// string argument, answered by a string or a ChannelError.
class MethodChannel {
public:
    virtual ~MethodChannel() = default;
    virtual QCoro::Task<QString> invokeString(QString method, QString argument) = 0;
};

// Used while no plugin is registered: every call fails the way a missing
// plugin does.
class MissingPluginChannel final : public MethodChannel {
public:
    QCoro::Task<QString> invokeString(QString method, QString argument) override;
};

}  // namespace nocturna
