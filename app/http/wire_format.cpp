/*
 * Turns request parameters into body bytes and a finished network reply into an outcome.
 * encodeBody() writes JSON or form pairs, depending on the content type. readOutcome() sets the
 * outcome's reply for a status in 200 to 299 whose body could be decoded; otherwise it fills in
 * the failure, with the flags and the wait that the retry rule works from.
 */
#include "app/http/wire_format.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QUrl>

#include <algorithm>
#include <cerrno>

namespace nocturna {
namespace {

QString formValue(const nlohmann::ordered_json& value) {
    if (value.is_string()) {
        // A string is taken as it is, since dump() would put quotes around it; numbers, booleans
        // and nested values go out as their JSON text.
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

bool declaresJson(const QNetworkReply& reply) {
    return reply.header(QNetworkRequest::ContentTypeHeader)
        .toString()
        .contains(QStringLiteral("json"), Qt::CaseInsensitive);
}

// The socket failures: no connection could be made or kept.
bool isSocketError(QNetworkReply::NetworkError error) {
    // This list is wider than the one in isTransient(): a failed name look-up is a socket error
    // here but is not tried again.
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
            return true;
        default:
            return false;
    }
}

// The system call's failure behind a failed connection, as its error
// number and the usual text for it; a failed name look-up has none. The text
// is our own: the Windows C runtime has none for these numbers and says
// "Unknown error".
std::optional<QString> osErrorMessage(QNetworkReply::NetworkError error) {
    int code = 0;
    const char* text = nullptr;
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::ProxyConnectionRefusedError:
            code = ECONNREFUSED;
            text = "Connection refused";
            break;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProxyConnectionClosedError:
            code = ECONNRESET;
            text = "Connection reset by peer";
            break;
        case QNetworkReply::TemporaryNetworkFailureError:
            code = ENETUNREACH;
            text = "Network is unreachable";
            break;
        default:
            // The caller gets no system error text for the remaining errors, even for those that
            // isSocketError() accepts.
            return std::nullopt;
    }
    return QString::fromLatin1(text) + QStringLiteral(", errno = ") + QString::number(code);
}

// The failures that another try may well mend.
bool isTransient(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            return true;
        default:
            return false;
    }
}

// "Retry-After" as seconds or as an HTTP date; nothing when absent or unreadable.
std::optional<std::chrono::seconds> retryAfterOf(const QNetworkReply& reply) {
    const QByteArray value = reply.rawHeader("Retry-After").trimmed();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    bool isNumber = false;
    const qlonglong seconds = value.toLongLong(&isNumber);
    if (isNumber) {
        // Zero is a valid wait; a negative number counts as no header, which leaves the wait to
        // the policy's backoff.
        return seconds >= 0 ? std::optional(std::chrono::seconds(seconds)) : std::nullopt;
    }
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(value), Qt::RFC2822Date);
    if (!at.isValid()) {
        return std::nullopt;
    }
    // A date already past gives 0 seconds rather than a negative wait.
    return std::chrono::seconds(std::max<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(at)));
}

}  // namespace

QByteArray encodeBody(const nlohmann::ordered_json& params, const QString& contentType) {
    // Null means a request without a body, so neither "null" nor an empty form is written.
    if (params.is_null()) {
        return QByteArray();
    }
    if (contentType.contains(QStringLiteral("json"), Qt::CaseInsensitive)) {
        return QByteArray::fromStdString(params.dump());
    }
    QByteArray encoded;
    for (const auto& [key, value] : params.items()) {
        // Each pair adds at least its "=", so the buffer is empty only before the first pair and
        // no "&" leads.
        if (!encoded.isEmpty()) {
            encoded += '&';
        }
        // A null value keeps its key with an empty text: a as "x y" and b as null give a=x%20y&b=.
        const QString text = value.is_null() ? QString() : formValue(value);
        encoded += QUrl::toPercentEncoding(QString::fromStdString(key)) + '=' + QUrl::toPercentEncoding(text);
    }
    return encoded;
}

ReplyOutcome readOutcome(QNetworkReply& reply, std::chrono::milliseconds transferTimeout) {
    ReplyOutcome outcome;
    // A reference into the outcome, so that whatever is written here goes along with every return
    // below.
    HttpFailure& failure = outcome.failure;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An aborted reply is closed already, and reading a closed device would only yield a warning
    // and no bytes.
    const QByteArray bytes = reply.isOpen() ? reply.readAll() : QByteArray();

    // Without a status there is no HTTP answer to describe, so the failure rests on the network
    // error alone and its reply stays empty.
    if (!status.isValid()) {
        const QNetworkReply::NetworkError error = reply.error();
        failure.socketError = isSocketError(error);
        failure.osErrorMessage = osErrorMessage(error);
        failure.transient = isTransient(error);
        // Qt ends a request that exceeds its transfer time-out with this error, whose own text
        // speaks of a cancelled operation; the message below names the time-out instead.
        failure.timedOut = error == QNetworkReply::OperationCanceledError;
        failure.message = error == QNetworkReply::OperationCanceledError
                              ? QStringLiteral("no reply within %1 ms").arg(transferTimeout.count())
                              : reply.errorString();
        return outcome;
    }

    HttpReply answered;
    answered.statusCode = status.toInt();
    answered.finalUrl = reply.url().toString();
    answered.contentType = reply.header(QNetworkRequest::ContentTypeHeader).toString();
    const bool success = answered.statusCode >= 200 && answered.statusCode <= 299;
    // A reply that declares JSON but has no body skips the parser, which would reject it, and gets
    // an empty string as its body.
    if (declaresJson(reply) && !bytes.isEmpty()) {
        // The last argument turns exceptions off: broken JSON comes back as a discarded value,
        // tested next.
        answered.body =
            nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        if (answered.body.is_discarded()) {
            // The failure carries a message but no reply and is not transient, so a request
            // answered with a success status is not sent again.
            if (success) {
                failure.message = QStringLiteral("the reply declares JSON but its body is not JSON");
                return outcome;
            }
            // For an error status the raw text is kept, so that the failure still shows what the
            // server said.
            answered.body = QString::fromUtf8(bytes).toStdString();
        }
    } else {
        answered.body = QString::fromUtf8(bytes).toStdString();
    }
    if (success) {
        outcome.reply = std::move(answered);
    } else {
        failure.message = reply.errorString();
        // Read on error statuses only; retryDelay() uses it if the status is one it tries again,
        // such as 503.
        failure.retryAfter = retryAfterOf(reply);
        failure.reply = std::move(answered);
    }
    return outcome;
}

}  // namespace nocturna
