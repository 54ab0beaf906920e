#pragma once

#include <memory>

namespace nocturna {

class AppWindow;
class LogFiles;
class InstanceBeacon;
class InstanceLock;
struct Runtime;
enum class WindowStart;

// How a start with a window stands against another instance of this user.
enum class InstanceClaim {
    // This is the only instance: it holds the lock and answers later starts.
    claimed,
    // Another instance runs and brought its window forward; this start ends
    // quietly.
    handedOver,
    // Another instance runs but did not answer; the user has been told.
    refused,
};

// The root of the user interface, made by the program's entry for a run
// with a window; the claim it holds ends with it.
class Application {
public:
    // Hand-overs from later starts are logged in `logs`, which outlives it.
    explicit Application(LogFiles& logs);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Creates the window, installs its toast layer and folder picker, lets it
    // show the run's notices, sets it up and shows the main page. Later
    // starts bring it forward.
    AppWindow* start(Runtime& runtime, WindowStart windowStart);
    InstanceClaim claimSingleInstance();
    // Gives up the claim: the lock is freed and later starts are no longer
    // answered, so a start made meanwhile comes up on its own.
    void releaseSingleInstance();

private:
    // Held from a successful claim until the claim is given up.
    LogFiles& logs_;
    std::unique_ptr<InstanceLock> lock_;
    std::unique_ptr<InstanceBeacon> beacon_;
};

}  // namespace nocturna
