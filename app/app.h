#pragma once

namespace nocturna {

// The root of the user interface.
class MyApp {
public:
    // Shows the window with the main page.
    static void start();
    // False, after telling the user, when another instance of this user runs.
    static bool claimSingleInstance();
};

}  // namespace nocturna
