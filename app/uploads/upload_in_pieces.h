#pragma once

#include "app/cloud/cloud_client.h"
#include "app/outcome/failure_watch.h"
#include "app/uploads/delivery_count.h"
#include "app/uploads/upload_pieces.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace nocturna {

// How the log names an upload's items and when those not sent go again.
struct UploadWords {
    QString upload;    // "LogsInfo"
    QString items;     // "file(s)"
    QString nextTime;  // "cycle"
    QString category;
};

// Sends the items of one piece, made for the watch, and yields how it ended.
using SendPiece = std::function<QCoro::Task<PostOutcome>(UploadPiece, HttpFailureWatch&)>;
// Records the items of a piece whose upload got a reply; a throw ends the
// upload.
using RecordPiece = std::function<void(UploadPiece)>;

// An upload ended by a failure: the status of its first failed request, if
// any came, and how many items stay new.
struct UploadStop {
    std::optional<int> status;
    qsizetype itemsLeft = 0;
};

struct PiecesSent {
    DeliveryCount count;
    std::optional<UploadStop> stop;
};

// Sends the pieces one after the other, in order, and records each once its
// reply came; yields how many items were sent and how many failed. A piece
// refused as too large (413), or one that the cloud did not answer in time
// (a time-out, or 504 from a gateway), goes again at once as two halves,
// down to single items. A single item refused as too large is reported like
// any failed upload and stays new, and the pieces after it go on, since it
// would otherwise hold them back for good. Any other failure ends the
// upload: that piece and those after it stay new, as the cloud is unlikely
// to take them now; they count as failed and the stop is yielded for the
// caller to log with logItemsLeftNew, once it knows every item that stays
// new.
QCoro::Task<PiecesSent> uploadInPieces(CloudClient& cloud, std::vector<UploadPiece> pieces, SendPiece send,
                                       RecordPiece record, HttpFailureWatch* passWatch, UploadWords words);

// The log line of an upload that stopped: which items stay new until when.
void logItemsLeftNew(LogFiles& logs, const UploadWords& words, const UploadStop& stop);

}  // namespace nocturna
