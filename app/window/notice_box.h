#pragma once

#include <exception>
#include <memory>

class QMessageBox;

namespace nocturna {

// The message boxes shown before the window exists, titled with the
// application's title like the window.

// Whether a box can be seen at all: not on the platforms that draw nowhere
// (offscreen, minimal), where it would wait for a click that never comes.
bool boxesCanBeSeen();

// Says that the program could not start and why: the explanation of the
// failed step in Japanese, with the file and key where there is one.
std::unique_ptr<QMessageBox> startupFailureBox(const std::exception& error);

// Says that the program already runs for this user, for a start that could
// not reach the running instance.
std::unique_ptr<QMessageBox> alreadyRunningBox();

// Shows the box and returns once the user has dismissed it; returns at once
// where boxes cannot be seen.
void showAndWait(QMessageBox& box);

}  // namespace nocturna
