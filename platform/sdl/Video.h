#pragma once

#include <optional>
#include <string>

// Starting SDL's video system and loading a GL context's entry points: every window that draws
// (the runtime's, the tests') opens through these.
namespace loom::sdl {

// SDL's drivers that draw nowhere to be seen.
bool shows_nothing(const char* driver);

// Starts SDL's video system once more (SDL counts the starts) on a driver that shows windows.
// Without a reachable display SDL falls back on a driver that shows nothing, and the context it
// makes there (through EGL) is not one the GL loader can use. Unless such a driver was asked
// for, SDL is then asked again with only the drivers that show windows. Returns SDL's reason
// when none starts; the video system is then not started.
//
// On X11 the process keeps a connection of its own to the display from then on. An X server
// may reset (or end) when its last client leaves; SDL closes its connection when its video
// system quits, so a process that closes its window and opens another would be that last
// client in between, and its next connection would race the reset: refused, SDL falls back on
// the driver that shows nothing. With the process's own connection open the server never sees
// it leave.
std::optional<std::string> start_shown_video();

// Closes the connections `start_shown_video` keeps; the next start opens one again. Only while
// the displays are still up: Xlib ends the process on a connection whose server is gone.
void release_displays();

// Loads the OpenGL entry points of the current context and drops the error the loader's own
// probing leaves behind. Returns the loader's result, 0 when loaded.
unsigned load_gl();

}  // namespace loom::sdl
