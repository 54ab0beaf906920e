/*
 * Turns a notice into the words the user reads and says whether they are centred. The kind alone
 * picks the sentence, while the status and the detail only fill it in. The three request kinds set
 * the centring flag, and the others keep its default of false.
 */
#include "app/notices/notice_text.h"

namespace nocturna {
namespace {

QString damagedRecordNotice(const QString& path) {
    return QStringLiteral(
               "送信記録のデータベースが壊れているため、送信を停止しています。"
               "--repair-database で復旧してください: %1")
        .arg(path);
}

QString unwritableRecordNotice(const QString& path) {
    return QStringLiteral(
               "送信記録のデータベースに書き込めないため、送信を中止しました。"
               "フォルダーの書き込み権限と空き容量を確認してください: %1")
        .arg(path);
}

}  // namespace

NoticeText noticeText(const Notice& notice) {
    using Kind = Notice::Kind;
    switch (notice.kind) {
        case Kind::unusualStatus:
            return {QStringLiteral("エラー code:") + QString::number(notice.status), true};
        case Kind::requestFailed:
            return {QStringLiteral("リクエストエラー:") + notice.detail, true};
        case Kind::requestRefused:
            return {QStringLiteral("エラーコード:") + QString::number(notice.status) + '\n' + notice.detail, true};
        case Kind::recordDamaged:
            return {damagedRecordNotice(notice.detail)};
        case Kind::recordUnwritable:
            return {unwritableRecordNotice(notice.detail)};
        case Kind::sleepLogsRegistered:
            return {QStringLiteral("登録しました。")};
        case Kind::recordFolderUnusable:
            return {QStringLiteral("Directory Error! \n") + notice.detail};
        case Kind::recordNotOpened:
            return {QStringLiteral("openDatabase error\n") + notice.detail};
    }
    // Each listed kind has returned by now, so only a value outside the enumeration gets here and
    // shows its bare detail.
    return {notice.detail};
}

}  // namespace nocturna
