// Ending the program from outside closes its windows as the close button does, so that a running
// batch ends at its next pause and the program exits with status 0: on Linux SIGTERM (a session
// that logs out) and SIGINT (Ctrl+C in the terminal it was started from); on Windows the end of
// the session (logoff, shutdown).
#pragma once

namespace app {

// Call once, after the application object exists.
void CloseWindowsOnTermination();

}  // namespace app
