#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace nocturna {

class Platform;
struct Runtime;

// What the command line asks for.
struct CommandLine {
    bool once = false;
    bool help = false;
    bool version = false;
    bool repairDatabase = false;
    // The window opens minimised and leaves the focus where it is: the start
    // at sign-in, which nobody asked for at that moment.
    bool minimized = false;
    std::optional<QString> configFile;
    std::optional<QString> baseUrl;
    std::optional<QString> stateFolder;
    std::optional<QString> alarmFolder;
    std::optional<QString> logFolder;
    std::optional<QString> localLogFolder;
};

// A bad option or value; the message names it.
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name.
CommandLine parseCommandLine(const QStringList& arguments);
QString commandLineHelp();

// The cloud service's base URL: the option, else NOCTURNA_BASE_URL, else the
// build default. Throws std::invalid_argument when it does not end with "/".
QString resolveBaseUrl(const std::optional<QString>& option, const Platform& platform);

// Stores the folders given on the command line through the settings page's
// own calls, in the preferences of `context`. Throws FolderRefused for a
// folder that was not taken.
void storeFolderOptions(Runtime& runtime, const CommandLine& commandLine);

}  // namespace nocturna
