#pragma once

#include "app/outcome/notice_board.h"

#include <QString>

namespace nocturna {

// A notice as the user reads it, and whether it is shown centred (the
// failures of requests are).
struct NoticeText {
    QString text;
    bool centred = false;
};

NoticeText noticeText(const Notice& notice);

}  // namespace nocturna
