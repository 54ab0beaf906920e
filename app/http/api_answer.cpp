#include "app/http/api_answer.h"

namespace nocturna {
namespace {

// Enough of a page to tell what answered, short enough for one log entry.
constexpr qsizetype bodyShownAtMost = 200;

bool isJsonText(const std::string& text) { return nlohmann::ordered_json::accept(text); }

}  // namespace

std::optional<QString> whyNotTheApisAnswer(const HttpReply& reply) {
    // A body declared as JSON was decoded already, or failed the request.
    if (reply.contentType.contains(QStringLiteral("json"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const std::string text = reply.body.is_string() ? reply.body.get<std::string>() : reply.body.dump();
    const bool declaresHtml = reply.contentType.contains(QStringLiteral("html"), Qt::CaseInsensitive);
    if (!declaresHtml && (text.empty() || isJsonText(text))) {
        return std::nullopt;
    }
    const QString contentType = reply.contentType.isEmpty() ? QStringLiteral("none") : reply.contentType;
    return QStringLiteral("the reply is not the API's answer: status %1, content type %2, body: %3")
        .arg(reply.statusCode)
        .arg(contentType, QString::fromStdString(text).left(bodyShownAtMost));
}

}  // namespace nocturna
