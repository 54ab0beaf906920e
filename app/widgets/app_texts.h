/*
 * Holds the Japanese texts of the window and its pages as constants, grouped by where they appear:
 * title bar, settings menu, version box, token failure, sync page, folder settings and startup.
 * QStringLiteral fixes them at compile time, so the compiler must read this file as UTF-8 or the
 * Japanese comes out garbled.
 */
#pragma once

#include <QString>

// The user-visible texts of the pages, kept in one place because several
// pages and the window share them.
namespace nocturna::texts {

// An inline variable is one object shared by all sources that include it. It is set up during
// static initialisation, so a static object in another source must not count on it being ready.
inline const QString appTitle = QStringLiteral("ヴェルモラクラウドサービス NemuriScan連携ソフトウェア");
inline const QString minimiseTip = QStringLiteral("最小化");

inline const QString settingsButton = QStringLiteral("設定");
inline const QString menuFolderSettings = QStringLiteral("フォルダ設定");
inline const QString menuVersion = QStringLiteral("バージョン情報");
inline const QString menuSeparator = QStringLiteral("---------------------");
// Differs from the separator's text above, so comparing one with the other never matches.
inline const QString menuSeparatorValue = QStringLiteral("-------------");
inline const QString menuExit = QStringLiteral("終了");

inline const QString versionTitle = QStringLiteral("バージョン情報");
// The macro must expand to a string literal and be defined wherever this header is included, since
// QStringLiteral takes nothing else.
inline const QString versionContent = QStringLiteral(NOCTURNA_VERSION_TEXT);
inline const QString versionClose = QStringLiteral("閉じる");

inline const QString noTokenTitle = QStringLiteral("トークン取得に失敗しました。");
inline const QString noTokenExit = QStringLiteral("ツール終了");
inline const QString noTokenRetry = QStringLiteral("トークン再取得");

inline const QString syncButton = QStringLiteral("クラウド同期開始");
// Names the folder as stateFolderLabel does; change both together so that the user can find the
// row.
inline const QString noStateFolder = QStringLiteral("StateInfoフォルダが設定されていません。");

// The rows of the folder settings page, in order.
inline const QString stateFolderLabel = QStringLiteral("StateInfo");
inline const QString alarmFolderLabel = QStringLiteral("AlarmInfo");
inline const QString sleepLogFolderLabel = QStringLiteral("日誌情報");
inline const QString localLogFolderLabel = QStringLiteral("ログファイル");
inline const QString noFolder = QStringLiteral("なし");
inline const QString changeButton = QStringLiteral("変更");
inline const QString backButton = QStringLiteral("戻る");
inline const QString pickerConfirm = QStringLiteral("フォルダを変更");
inline const QString folderRefused = QStringLiteral("フォルダを変更できませんでした。");
inline const QString logFolderRefused = QStringLiteral("ログフォルダを変更できませんでした。");
inline const QString folderChanged = QStringLiteral("フォルダを変更しました。");

inline const QString alreadyRunning = QStringLiteral("このプログラムは既に起動しています。");
inline const QString startupFailed = QStringLiteral("起動できませんでした。");

}  // namespace nocturna::texts
