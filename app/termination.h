// Ending the program from outside: SIGTERM (a session that logs out) and SIGINT (Ctrl+C in
// the terminal it was started from) close its windows as the close button does, so that a
// running batch ends at its next pause and the program exits with status 0.
#pragma once

namespace app {

// Call once, after the application object exists.
void CloseWindowsOnTermination();

}  // namespace app
