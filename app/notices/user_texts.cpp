/*
 * Builds Japanese texts for three readers: noticeText words a notice, syncStatusText the two
 * status lines, and startupFailureExplanation a failed start. The last two assemble small pieces:
 * the status lines share whenAndResult, which asks syncFailureReason for the cause, and an
 * explanation joins stepText, pathLine and sometimes a configuration key. The functions keep no
 * state and choose by enumeration value, with a fallback after each switch for values that no case
 * returned for.
 */
#include "app/notices/user_texts.h"

// Every text the user reads of what the core reports, in one place: the
// toasts' notices, the status line under the sync button and why a start
// failed.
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

// The folder as the settings page labels its row, so that the user finds
// where to fix it; nothing when unnamed.
QString folderName(SyncFailure::Folder folder) {
    // The empty result for an unnamed folder is not a usable subject for a sentence, so
    // syncFailureReason checks for unnamed before it puts this text in front of a particle or
    // inside brackets.
    switch (folder) {
        case SyncFailure::Folder::alarm:
            return QStringLiteral("AlarmInfoフォルダ");
        case SyncFailure::Folder::state:
            return QStringLiteral("StateInfoフォルダ");
        case SyncFailure::Folder::sleepLog:
            return QStringLiteral("日誌情報フォルダ");
        case SyncFailure::Folder::unnamed:
            break;
    }
    return QString();
}

// The one file the sensor system writes into the folder.
QString fileName(SyncFailure::Folder folder) {
    switch (folder) {
        case SyncFailure::Folder::alarm:
            return QStringLiteral("アラームファイル");
        case SyncFailure::Folder::state:
            return QStringLiteral("状態ファイル");
        // Sleep logs have no file name of their own here and share the general word with an
        // unnamed folder.
        case SyncFailure::Folder::sleepLog:
        case SyncFailure::Folder::unnamed:
            break;
    }
    return QStringLiteral("ファイル");
}

// An outcome finished on 3 May at 07:05 with server status 500 gives "5/3 07:05 失敗: サーバーエラー 500",
// and one from an earlier run has "前回起動時 " in front. The month and day are not padded, but the
// hour and minute are.
QString whenAndResult(const SyncOutcome& outcome, bool fromEarlierRun) {
    QString text = fromEarlierRun ? QStringLiteral("前回起動時 ") : QString();
    text += outcome.finishedAt.toString(QStringLiteral("M/d HH:mm")) + QChar(' ');
    if (outcome.failure) {
        text += QStringLiteral("失敗: ") + syncFailureReason(*outcome.failure);
    } else {
        text += QStringLiteral("成功");
        // Retries are mentioned only for a success; a failed outcome shows its reason alone, even
        // if requests were repeated.
        if (outcome.afterRetries) {
            text += QStringLiteral("（再試行あり）");
        }
    }
    return text;
}

QString cycleLine(const std::optional<SyncOutcome>& cycle, bool fromEarlierRun) {
    const QString label = QStringLiteral("アラーム・日誌 ");
    // Without an outcome there is no time to show, so fromEarlierRun has no effect on this line.
    if (!cycle) {
        return label + QStringLiteral("未実行");
    }
    QString line = label + whenAndResult(*cycle, fromEarlierRun);
    // A failure that sent nothing says only why; the counts would be noise.
    if (!cycle->failure || cycle->alarmsSent + cycle->nightsSent > 0) {
        // A success shows its counts even when both are zero. A failure shows them once either is
        // above zero: 2 alarms and 0 nights adds "（アラーム 2件・日誌 0件を送信）".
        line += QStringLiteral("（アラーム %1件・日誌 %2件を送信）").arg(cycle->alarmsSent).arg(cycle->nightsSent);
    }
    return line;
}

QString statePassLine(const std::optional<SyncOutcome>& statePass, bool fromEarlierRun) {
    const QString label = QStringLiteral("センサー状態 ");
    // The line for the state pass has the same form as the cycle's but carries no counts.
    return statePass ? label + whenAndResult(*statePass, fromEarlierRun) : label + QStringLiteral("未実行");
}

// The file or folder a failed start-up step concerns, on a line of its own.
QString pathLine(const StartupError& error) {
    // The result begins with its own line break, so the caller can append it directly to the
    // sentence. For steps that concern no folder or file to name, it is empty and the sentence
    // stays a single line.
    switch (error.step()) {
        case StartupError::Step::logFolderNotCreated:
        case StartupError::Step::logFilesNotReady:
            return QStringLiteral("\nフォルダ: ") + error.path();
        case StartupError::Step::configUnreadable:
        case StartupError::Step::configMissing:
        case StartupError::Step::configNotJson:
        case StartupError::Step::configNumberOutOfRange:
        case StartupError::Step::configInvalid:
            return QStringLiteral("\nファイル: ") + error.path();
        case StartupError::Step::preferenceStore:
        case StartupError::Step::logFolderUnknown:
        case StartupError::Step::syncFileNotWritten:
        case StartupError::Step::profileFolderUnset:
            break;
    }
    return QString();
}

QString configFaultText(ConfigError::Fault fault) {
    switch (fault) {
        case ConfigError::Fault::missing:
            return QStringLiteral("設定ファイルに必要な値がありません。");
        case ConfigError::Fault::wrongType:
            return QStringLiteral("設定ファイルの値の種類が正しくありません。");
        case ConfigError::Fault::outOfRange:
            return QStringLiteral("設定ファイルの値が範囲外です（1 以上）。");
        // Shares the closing sentence with any value outside the enumeration.
        case ConfigError::Fault::notAnObject:
            break;
    }
    return QStringLiteral("設定ファイルの書式が正しくありません（JSON のオブジェクトではありません）。");
}

QString stepText(const StartupError& error) {
    switch (error.step()) {
        case StartupError::Step::preferenceStore:
            return QStringLiteral("設定の保存場所を開けません。");
        case StartupError::Step::logFolderUnknown:
            return QStringLiteral("ログフォルダの場所を決められません。");
        case StartupError::Step::logFolderNotCreated:
            return QStringLiteral("ログフォルダを作成できません。");
        case StartupError::Step::logFilesNotReady:
            return QStringLiteral("ログファイルを準備できません。");
        case StartupError::Step::configUnreadable:
            return QStringLiteral("設定ファイルを読み込めません。");
        case StartupError::Step::configMissing:
            return QStringLiteral("設定ファイルが見つかりません。");
        case StartupError::Step::configNotJson:
            return QStringLiteral("設定ファイルの書式が正しくありません（%1 バイト目）。").arg(error.syntaxErrorByte());
        case StartupError::Step::configNumberOutOfRange:
            return QStringLiteral("設定ファイルに扱えない大きさの数があります。");
        case StartupError::Step::configInvalid:
            // This step alone needs a second choice, because an invalid configuration can fail in
            // several ways; the fault decides the sentence.
            return configFaultText(error.configFault());
        case StartupError::Step::syncFileNotWritten:
            return QStringLiteral("同期設定ファイルを書き込めません。");
        case StartupError::Step::profileFolderUnset:
            return QStringLiteral("環境変数 USERPROFILE が設定されていません。");
    }
    return QString();
}

}  // namespace

// An entry that leaves out the second value is shown uncentred, so a new kind for a failed request
// must pass true explicitly.
NoticeText noticeText(const Notice& notice) {
    using Kind = Notice::Kind;
    switch (notice.kind) {
        case Kind::unusualStatus:
            return {QStringLiteral("エラー code:") + QString::number(notice.status), true};
        case Kind::requestFailed:
            return {QStringLiteral("リクエストエラー:") + notice.detail, true};
        case Kind::requestRefused:
            // The status stands on the first line and the reply's text starts on the next.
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
    return {notice.detail};
}

// The result is a fragment without a full stop or line break, because whenAndResult places it
// inside a status line. The status number is read only for a server error, and the folder only for
// the folder and file kinds.
QString syncFailureReason(const SyncFailure& failure) {
    switch (failure.kind) {
        case SyncFailure::Kind::noConnection:
            return QStringLiteral("接続できません");
        case SyncFailure::Kind::noReply:
            return QStringLiteral("応答がありません");
        case SyncFailure::Kind::serverError:
            return QStringLiteral("サーバーエラー %1").arg(failure.status);
        case SyncFailure::Kind::loginFailed:
            return QStringLiteral("ログイン失敗");
        case SyncFailure::Kind::folderMissing:
            // Without this check an unnamed folder would leave the text starting with the bare
            // particle "が".
            if (failure.folder != SyncFailure::Folder::unnamed) {
                return folderName(failure.folder) + QStringLiteral("が見つかりません");
            }
            return QStringLiteral("フォルダが見つかりません");
        case SyncFailure::Kind::folderNotSet:
            if (failure.folder != SyncFailure::Folder::unnamed) {
                return folderName(failure.folder) + QStringLiteral("未設定");
            }
            return QStringLiteral("フォルダ未設定");
        case SyncFailure::Kind::fileMissing:
            // An unnamed folder would otherwise leave empty brackets at the end. With the alarm
            // folder the text is "アラームファイルがありません（AlarmInfoフォルダ）".
            if (failure.folder == SyncFailure::Folder::unnamed) {
                return fileName(failure.folder) + QStringLiteral("がありません");
            }
            return fileName(failure.folder) + QStringLiteral("がありません（") + folderName(failure.folder) +
                   QStringLiteral("）");
        case SyncFailure::Kind::recordUnusable:
            return QStringLiteral("送信記録を使えません");
        case SyncFailure::Kind::other:
            break;
    }
    return QStringLiteral("処理エラー");
}

QString syncStatusText(const std::optional<SyncOutcome>& cycle, const std::optional<SyncOutcome>& statePass,
                       EarlierRunOutcomes earlier) {
    // The cycle comes first and the state pass second, on exactly two lines. Before either has
    // run, both lines end in "未実行".
    return cycleLine(cycle, earlier.cycle) + QChar('\n') + statePassLine(statePass, earlier.statePass);
}

QString startupFailureExplanation(const std::exception& error) {
    // The pointer form of the cast gives null for other exception types instead of throwing, which
    // leads to the general sentence below.
    const auto* startup = dynamic_cast<const StartupError*>(&error);
    if (!startup) {
        return QStringLiteral("予期しないエラーが発生しました。\n") + QString::fromUtf8(error.what());
    }
    QString explanation = stepText(*startup) + pathLine(*startup);
    // Only an invalid configuration can add a key line, and only when the error names a key. The
    // explanation then has three lines: the sentence, the file and the key.
    if (startup->step() == StartupError::Step::configInvalid && !startup->configKey().empty()) {
        explanation += QStringLiteral("\nキー: ") + QString::fromStdString(startup->configKey());
    }
    return explanation;
}

}  // namespace nocturna
