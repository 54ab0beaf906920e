/*
 * Words a notice with noticeText and hands text and centring to the toast.
 */
#include "app/notices/toast_notices.h"

#include "app/notices/user_texts.h"

namespace nocturna {

void ToastNotices::show(const Notice& notice) {
    const NoticeText words = noticeText(notice);
    toast_->showText(words.text, words.centred);
}

}  // namespace nocturna
