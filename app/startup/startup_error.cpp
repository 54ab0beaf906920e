#include "app/startup/startup_error.h"

namespace nocturna {
namespace {

QString fileLine(const QString& path) { return QStringLiteral("\nファイル: ") + path; }

QString folderLine(const QString& folder) { return QStringLiteral("\nフォルダ: ") + folder; }

QString configFault(const ConfigError& error) {
    switch (error.fault()) {
        case ConfigError::Fault::missing:
            return QStringLiteral("設定ファイルに必要な値がありません。");
        case ConfigError::Fault::wrongType:
            return QStringLiteral("設定ファイルの値の種類が正しくありません。");
        case ConfigError::Fault::outOfRange:
            return QStringLiteral("設定ファイルの値が範囲外です（1 以上）。");
        case ConfigError::Fault::notAnObject:
            break;
    }
    return QStringLiteral("設定ファイルの書式が正しくありません（JSON のオブジェクトではありません）。");
}

}  // namespace

StartupError StartupError::preferenceStore(const std::exception& cause) {
    return {std::string("cannot open the preference store: ") + cause.what(),
            QStringLiteral("設定の保存場所を開けません。")};
}

StartupError StartupError::logFolderUnknown(const std::exception& cause) {
    return {std::string("cannot choose the local log folder: ") + cause.what(),
            QStringLiteral("ログフォルダの場所を決められません。")};
}

StartupError StartupError::logFolderNotCreated(const QString& folder) {
    return {QStringLiteral("cannot create the local log folder %1").arg(folder).toStdString(),
            QStringLiteral("ログフォルダを作成できません。") + folderLine(folder)};
}

StartupError StartupError::logFilesNotReady(const QString& folder, const std::exception& cause) {
    return {std::string("cannot prepare the log files: ") + cause.what(),
            QStringLiteral("ログファイルを準備できません。") + folderLine(folder)};
}

StartupError StartupError::configUnreadable(const QString& path, const QString& reason, bool exists) {
    return {
        QStringLiteral("cannot read the configuration file %1: %2").arg(path, reason).toStdString(),
        (exists ? QStringLiteral("設定ファイルを読み込めません。") : QStringLiteral("設定ファイルが見つかりません。")) +
            fileLine(path)};
}

StartupError StartupError::configNotJson(const QString& path, std::size_t byte) {
    return {QStringLiteral("the configuration file %1 is not valid JSON (syntax error at byte %2)")
                .arg(path)
                .arg(byte)
                .toStdString(),
            QStringLiteral("設定ファイルの書式が正しくありません（%1 バイト目）。").arg(byte) + fileLine(path)};
}

StartupError StartupError::configNumberOutOfRange(const QString& path) {
    return {
        QStringLiteral("the configuration file %1 is not valid JSON (a number out of range)").arg(path).toStdString(),
        QStringLiteral("設定ファイルに扱えない大きさの数があります。") + fileLine(path)};
}

StartupError StartupError::configInvalid(const QString& path, const ConfigError& error) {
    QString explanation = configFault(error) + fileLine(path);
    if (!error.key().empty()) {
        explanation += QStringLiteral("\nキー: ") + QString::fromStdString(error.key());
    }
    return {QStringLiteral("the configuration file %1 is invalid: %2")
                .arg(path, QString::fromUtf8(error.what()))
                .toStdString(),
            explanation};
}

StartupError StartupError::syncFileNotWritten(const std::exception& cause) {
    return {std::string("cannot write the sync configuration file: ") + cause.what(),
            QStringLiteral("同期設定ファイルを書き込めません。")};
}

StartupError StartupError::profileFolderUnset() {
    return {"the environment variable USERPROFILE is not set",
            QStringLiteral("環境変数 USERPROFILE が設定されていません。")};
}

QString startupFailureExplanation(const std::exception& error) {
    if (const auto* startup = dynamic_cast<const StartupError*>(&error)) {
        return startup->explanation();
    }
    return QStringLiteral("予期しないエラーが発生しました。\n") + QString::fromUtf8(error.what());
}

}  // namespace nocturna
