#pragma once

namespace nocturna {

// The root of the user interface.
class MyApp {
public:
    // Creates the window, installs its toast layer and folder picker, sets
    // the window up and shows the main page.
    static void start();
    // False, after telling the user, when another instance of this user runs.
    static bool claimSingleInstance();
};

}  // namespace nocturna
