/*
 * Sends one GET to the base URL and turns the outcome into lines of text. The text starts with the
 * route to the cloud and grows by either the answer or the reason there was no check, so a failed
 * request is a result, not an error. TLS errors are gathered by a signal while the coroutine
 * waits, and the stop object can end that wait early.
 */
#include "app/support/connection_check.h"

#include "app/cloud/cloud_route.h"
#include "app/cloud/requests_stop.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QStringList>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace nocturna {
namespace {

// Deletes through the event loop: the reply may still be inside its own signal when the coroutine
// resumes and lets go of it.
struct DeleteReplyLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QString answerText(QNetworkReply& reply, const QStringList& tlsErrors) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QString text;
    // Any status counts as an answer, so a 404 or a 503 lands here although Qt also reports an
    // error for it. Without a status only the network error can tell what happened.
    if (status.isValid()) {
        text = QStringLiteral("the server answered: HTTP %1 %2\n")
                   .arg(status.toInt())
                   .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else {
        text = QStringLiteral("the server did not answer: %1 (%2)\n").arg(reply.errorString()).arg(int(reply.error()));
    }
    if (tlsErrors.isEmpty()) {
        return text + QStringLiteral("TLS errors: none\n");
    }
    return text + QStringLiteral("TLS errors: ") + tlsErrors.join(QStringLiteral("; ")) + '\n';
}

}  // namespace

QCoro::Task<QString> checkConnection(QString baseUrl, std::chrono::milliseconds limit, QPointer<RequestsStop> stop) {
    QString text = cloudRouteText(baseUrl) + '\n';
    try {
        const QUrl url(baseUrl);
        if (!url.isValid() || url.isRelative()) {
            co_return text + QStringLiteral("not checked: the base URL is not a whole URL\n");
        }
        QNetworkAccessManager client;
        QNetworkRequest request(url);
        request.setTransferTimeout(int(limit.count()));
        // With redirects left alone, a 302 is reported as the answer itself.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply, DeleteReplyLater> reply(client.get(request));
        QStringList tlsErrors;
        QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
                         [&tlsErrors](const QList<QSslError>& errors) {
                             for (const QSslError& error : errors) {
                                 tlsErrors << error.errorString();
                             }
                         });
        if (stop) {
            // A connection hears only later signals, so a stop that has already happened must be
            // asked for first.
            if (stop->stopped()) {
                co_return text + QStringLiteral("not checked: the program is ending\n");
            }
            QObject::connect(stop.get(), &RequestsStop::triesAborted, reply.get(), &QNetworkReply::abort);
        }
        co_await qCoro(reply.get()).waitForFinished();
        text += QStringLiteral("GET ") + baseUrl + '\n' + answerText(*reply, tlsErrors);
    } catch (const std::exception& error) {
        text += QStringLiteral("not checked: ") + QString::fromUtf8(error.what()) + '\n';
    }
    co_return text;
}

}  // namespace nocturna
