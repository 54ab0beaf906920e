/*
 * Sends a pass's items piece by piece and splits a piece in two when its refusal suggests that it
 * was too big. The pieces wait in a queue: a reply records the piece, a refusal puts its halves
 * back at the front, and another failure ends the loop with the stop filled in. The counts cover
 * items, not pieces.
 */
#include "app/uploads/upload_in_pieces.h"

#include <deque>
#include <numeric>

namespace nocturna {
namespace {

qsizetype itemsIn(const std::deque<UploadPiece>& pieces) {
    return std::accumulate(pieces.begin(), pieces.end(), qsizetype(0),
                           [](qsizetype sum, const UploadPiece& piece) { return sum + piece.size(); });
}

QString whyHalved(const HttpFailure& refusal) {
    if (!refusal.reply) {
        return QStringLiteral("got no reply in time (%1)").arg(refusal.message);
    }
    if (refusal.reply->statusCode == 413) {
        return QStringLiteral("refused as too large (status 413)");
    }
    return QStringLiteral("was not answered in time (status %1)").arg(refusal.reply->statusCode);
}

}  // namespace

void logItemsLeftNew(LogFiles& logs, const UploadWords& words, const UploadStop& stop) {
    const QString outcome =
        stop.status ? QStringLiteral("failed with status %1").arg(*stop.status) : QStringLiteral("got no reply");
    logs.write(QStringLiteral("%1 upload %2; %3 %4 stay new for the next %5.")
                   .arg(words.upload, outcome)
                   .arg(stop.itemsLeft)
                   .arg(words.items, words.nextTime),
               words.category);
}

QCoro::Task<PiecesSent> uploadInPieces(CloudClient& cloud, std::vector<UploadPiece> pieces, SendPiece send,
                                       RecordPiece record, HttpFailureWatch* passWatch, UploadWords words) {
    PiecesSent sent;
    DeliveryCount& count = sent.count;
    std::deque<UploadPiece> waiting(pieces.begin(), pieces.end());
    while (!waiting.empty()) {
        const UploadPiece piece = waiting.front();
        waiting.pop_front();
        HttpFailureWatch watch(passWatch);
        const PostOutcome outcome = co_await send(piece, watch);
        if (outcome.reply) {
            // Recorded before the next piece is sent, so a later failure cannot make these items
            // go again.
            record(piece);
            count.sent += int(piece.size());
        } else if (outcome.refusal && piece.size() > 1) {
            // The piece [10, 15) has its middle at 12 and becomes [10, 12) and [12, 15). The
            // second half is pushed first so that the first half is sent next and the items keep
            // their order.
            const qsizetype middle = piece.begin + piece.size() / 2;
            waiting.push_front({middle, piece.end});
            waiting.push_front({piece.begin, middle});
            cloud.logs().write(QStringLiteral("%1 upload of %2 %3 %4; sent again in two halves.")
                                   .arg(words.upload)
                                   .arg(piece.size())
                                   .arg(words.items, whyHalved(*outcome.refusal)),
                               words.category);
        } else if (outcome.refusal) {
            cloud.reportFailure(*outcome.refusal);
            // No stop is set here, so the loop goes on and this item appears only in the count and
            // the log.
            count.failed += 1;
            logItemsLeftNew(cloud.logs(), words, {watch.firstFailureStatus(), 1});
        } else {
            // The failed piece has already left the queue and is added back: a piece of 3 with
            // pieces of 5 and 2 waiting leaves 10.
            const qsizetype left = piece.size() + itemsIn(waiting);
            count.failed += int(left);
            sent.stop = UploadStop{watch.firstFailureStatus(), left};
            break;
        }
    }
    co_return sent;
}

}  // namespace nocturna
