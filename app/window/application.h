#pragma once

namespace nocturna {

class AppWindow;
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

// The root of the user interface.
class Application {
public:
    // Creates the window, installs its toast layer and folder picker, sets
    // the window up and shows the main page. Later starts bring it forward.
    static AppWindow* start(Runtime& runtime, WindowStart windowStart);
    static InstanceClaim claimSingleInstance();
    // Gives up the claim: the lock is freed and later starts are no longer
    // answered, so a start made meanwhile comes up on its own.
    static void releaseSingleInstance();
};

}  // namespace nocturna
