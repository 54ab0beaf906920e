/*
 * Builds the two status lines, one per pass, each from a label and either 未実行 or the text of
 * whenAndResult. That text carries the earlier-run mark, the finish time and the result. Only the
 * cycle line can add counts.
 */
#include "app/outcome/sync_status_text.h"

namespace nocturna {
namespace {

QString whenAndResult(const SyncOutcome& outcome, bool fromEarlierRun) {
    QString text = fromEarlierRun ? QStringLiteral("前回起動時 ") : QString();
    text += outcome.finishedAt.toString(QStringLiteral("M/d HH:mm")) + QChar(' ');
    if (outcome.failure) {
        text += QStringLiteral("失敗: ") + syncFailureReason(*outcome.failure);
    } else {
        text += QStringLiteral("成功");
        if (outcome.afterRetries) {
            text += QStringLiteral("（再試行あり）");
        }
    }
    return text;
}

QString cycleLine(const std::optional<SyncOutcome>& cycle, bool fromEarlierRun) {
    const QString label = QStringLiteral("アラーム・日誌 ");
    if (!cycle) {
        return label + QStringLiteral("未実行");
    }
    QString line = label + whenAndResult(*cycle, fromEarlierRun);
    // A failure that sent nothing says only why; the counts would be noise.
    if (!cycle->failure || cycle->alarmsSent + cycle->nightsSent > 0) {
        // With a failure, 2 alarms and 0 nights give 2 > 0, so the counts follow the reason; 0 and
        // 0 leave them out. A success shows them even at zero.
        line += QStringLiteral("（アラーム %1件・日誌 %2件を送信）").arg(cycle->alarmsSent).arg(cycle->nightsSent);
    }
    return line;
}

QString statePassLine(const std::optional<SyncOutcome>& statePass, bool fromEarlierRun) {
    const QString label = QStringLiteral("センサー状態 ");
    return statePass ? label + whenAndResult(*statePass, fromEarlierRun) : label + QStringLiteral("未実行");
}

}  // namespace

QString syncStatusText(const std::optional<SyncOutcome>& cycle, const std::optional<SyncOutcome>& statePass,
                       EarlierRunOutcomes earlier) {
    return cycleLine(cycle, earlier.cycle) + QChar('\n') + statePassLine(statePass, earlier.statePass);
}

}  // namespace nocturna
