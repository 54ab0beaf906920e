/*
 * Turns the program's arguments into a plain record and later applies parts of it. Parsing changes
 * no stored settings: folders take effect only when they are stored through a Runtime. The base
 * URL is settled separately, because it may also come from the environment or the build. Its final
 * slash is therefore checked both while parsing, where the option can be named, and after the
 * source has been chosen.
 */
#include "app/startup/command_line.h"

#include "app/config/preferences.h"
#include "app/platform/platform.h"
#include "app/startup/stored_folders.h"

#include <QDir>

#include <stdexcept>

namespace nocturna {
namespace {

// The pointer to member lets one loop in the parser fill whichever field belongs to the option.
struct ValueOption {
    const char* name;
    std::optional<QString> CommandLine::*field;
};

// The help text is not made from this table, so a new option needs a line there as well.
const ValueOption valueOptions[] = {
    {"--config", &CommandLine::configFile},        {"--base-url", &CommandLine::baseUrl},
    {"--state-folder", &CommandLine::stateFolder}, {"--alarm-folder", &CommandLine::alarmFolder},
    {"--log-folder", &CommandLine::logFolder},     {"--local-log-folder", &CommandLine::localLogFolder},
};

// Whatever is not excluded here counts as a folder. A new option with another kind of value must
// be added, or the parser would rewrite its value as an absolute path.
bool isFolderOption(std::optional<QString> CommandLine::*field) {
    return field != &CommandLine::configFile && field != &CommandLine::baseUrl;
}

}  // namespace

// Options are handled from left to right, and a repeated value option replaces the earlier value.
// Flags must match whole, so "--once=1" falls through to the value options and is refused as
// unknown.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--once")) {
            result.once = true;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.help = true;
            continue;
        }
        if (argument == QLatin1String("--version")) {
            result.version = true;
            continue;
        }
        if (argument == QLatin1String("--repair-database")) {
            result.repairDatabase = true;
            continue;
        }
        if (argument == QLatin1String("--minimized")) {
            result.minimized = true;
            continue;
        }
        // Without a "=" this is the whole argument.
        const QString name = argument.section(QChar('='), 0, 0);
        const ValueOption* option = nullptr;
        for (const ValueOption& candidate : valueOptions) {
            if (name == QLatin1String(candidate.name)) {
                option = &candidate;
            }
        }
        if (!option) {
            throw CommandLineError("unknown option " + argument.toStdString());
        }
        QString value;
        if (argument.contains(QChar('='))) {
            // Only the first "=" separates: "--config=a=b.json" gives the value "a=b.json".
            value = argument.section(QChar('='), 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value whatever it looks like, and moving the index
            // on keeps it from being parsed as an option itself.
            value = arguments[++i];
        } else {
            throw CommandLineError(std::string("option ") + option->name + " needs a value");
        }
        // Covers "--config=" as well as an empty argument after the name.
        if (value.isEmpty()) {
            throw CommandLineError(std::string("option ") + option->name + " needs a non-empty value");
        }
        if (option->field == &CommandLine::baseUrl && !value.endsWith(QChar('/'))) {
            throw CommandLineError("option --base-url must end with \"/\": " + value.toStdString());
        }
        if (isFolderOption(option->field)) {
            // A relative folder is resolved against the current directory now, so what is stored
            // does not depend on where the program is started next time.
            value = QDir::toNativeSeparators(QDir(value).absolutePath());
        }
        result.*(option->field) = value;
    }
    return result;
}

QString commandLineHelp() {
    return QStringLiteral(
        "Usage: nocturna [options]\n"
        "  --once                    no window: start up, log in, scan once, exit\n"
        "  --config FILE             configuration file (default: assets/config/config.json beside the program)\n"
        "  --base-url URL            cloud service base URL, ending with \"/\"\n"
        "  --state-folder DIR        store the state-info folder\n"
        "  --alarm-folder DIR        store the alarm-info folder\n"
        "  --log-folder DIR          store the sleep-log folder\n"
        "  --local-log-folder DIR    store the folder of the program's own log files\n"
        "  --minimized               open the window minimised, without taking the focus (as the start at\n"
        "                            sign-in does)\n"
        "  --repair-database         move a damaged record of sent items aside, rebuild it from what can\n"
        "                            still be read, print how many keys were saved, exit\n"
        "  --version                 print the version\n"
        "  --help                    print this help\n");
}

// The first source that has a value wins, even if that value then turns out to be unusable; there
// is no falling back to the next one. The source is remembered so that the error can say where the
// bad URL came from.
QString resolveBaseUrl(const std::optional<QString>& option, const Platform& platform) {
    QString url;
    QString source;
    if (option) {
        url = *option;
        source = QStringLiteral("--base-url");
    } else if (const std::optional<QString> fromEnvironment =
                   platform.environment(QStringLiteral("NOCTURNA_BASE_URL"))) {
        url = *fromEnvironment;
        source = QStringLiteral("NOCTURNA_BASE_URL");
    } else {
        // The macro must expand to a string literal, since QStringLiteral accepts nothing else.
        url = QStringLiteral(NOCTURNA_DEFAULT_BASE_URL);
        source = QStringLiteral("the build default");
    }
    if (!url.endsWith(QChar('/'))) {
        throw std::invalid_argument(
            QStringLiteral("the base URL from %1 must end with \"/\": %2").arg(source, url).toStdString());
    }
    return url;
}

void storeFolderOptions(Runtime& runtime, const CommandLine& commandLine) {
    // The pairs hold references to the optionals in `commandLine`, which outlives the loop.
    const std::pair<const std::optional<QString>&, const QString&> inputFolders[] = {
        {commandLine.stateFolder, stateFolderKey},
        {commandLine.alarmFolder, alarmFolderKey},
        {commandLine.logFolder, logFolderKey},
    };
    for (const auto& [value, key] : inputFolders) {
        // An option that was not given leaves the stored folder alone. Folders are stored one by
        // one, so when one is refused, those before it stay stored and those after it are not
        // tried.
        if (value) {
            storeInputFolder(runtime, key, *value);
        }
    }
    if (commandLine.localLogFolder) {
        changeLocalLogFolder(runtime, *commandLine.localLogFolder);
    }
}

}  // namespace nocturna
