#include "app/main.h"

#include "app/app.h"
#include "app/http_tools/http_manager.h"
#include "app/pages/qt_texts.h"
#include "app/platform/seams.h"
#include "app/tools/command_line.h"
#include "app/tools/init_sync_tool.h"
#include "app/tools/once_run.h"
#include "app/tools/record_repair.h"

#include <QApplication>
#include <QMessageBox>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace nocturna {
namespace {

void printLine(std::FILE* stream, const QString& text) { std::fprintf(stream, "%s\n", text.toUtf8().constData()); }

// With a window: bring the system up, then show the pages. A start-up that
// fails is shown to the user and ends the process instead of leaving it
// running without a window.
QCoro::Task<> syncRunMain() {
    try {
        co_await InitSyncTool::getInstance();
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        printLine(stderr, QStringLiteral("start-up failed: ") + message);
        QMessageBox::critical(nullptr, QStringLiteral("nocturna"), message);
        QCoreApplication::exit(1);
        co_return;
    }
    MyApp::start();
}

}  // namespace

int appMain(QCoreApplication& app) {
    CommandLine commandLine;
    try {
        commandLine = parseCommandLine(app.arguments().mid(1));
        if (commandLine.help) {
            printLine(stdout, commandLineHelp());
            return 0;
        }
        if (commandLine.version) {
            printLine(stdout, QStringLiteral(NOCTURNA_VERSION_TEXT));
            return 0;
        }
        HttpManager::setBaseUrl(resolveBaseUrl(commandLine.baseUrl));
    } catch (const CommandLineError& error) {
        printLine(stderr, QStringLiteral("nocturna: ") + QString::fromUtf8(error.what()));
        return 2;
    } catch (const std::exception& error) {
        printLine(stderr, QStringLiteral("start-up failed: ") + QString::fromUtf8(error.what()));
        return 1;
    }

    try {
        InitSyncTool::setPrefs(Preferences::openUserStore());
        storeFolderOptions(commandLine);
    } catch (const std::exception& error) {
        printLine(stderr, QStringLiteral("start-up failed: ") + QString::fromUtf8(error.what()));
        return 1;
    }
    if (commandLine.configFile) {
        InitSyncTool::setConfigPath(*commandLine.configFile);
    }

    if (commandLine.repairDatabase) {
        return QCoro::waitFor(runRecordRepair());
    }
    if (commandLine.once) {
        return QCoro::waitFor(runOnce());
    }
    useJapaneseQtTexts();
    if (!MyApp::claimSingleInstance()) {
        return 1;
    }
    syncRunMain();
    return app.exec();
}

}  // namespace nocturna
