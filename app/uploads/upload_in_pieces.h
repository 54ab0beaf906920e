#pragma once

#include "app/cloud/cloud_client.h"
#include "app/outcome/failure_watch.h"
#include "app/uploads/delivery_count.h"
#include "app/uploads/upload_pieces.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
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

// Sends the pieces one after the other, in order, and records each once its
// reply came; yields how many items were sent and how many failed. A piece
// refused as too large (413) goes again as two halves. A single item so
// refused is reported like any failed upload and stays new, and the pieces
// after it go on, since it would otherwise hold them back for good. Any
// other failure ends the upload: that piece and those after it stay new, as
// the cloud is unlikely to take them now.
QCoro::Task<DeliveryCount> uploadInPieces(CloudClient& cloud, std::vector<UploadPiece> pieces, SendPiece send,
                                          RecordPiece record, HttpFailureWatch* passWatch, UploadWords words);

}  // namespace nocturna
