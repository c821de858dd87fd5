#include "platform/sdl/Video.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/sdl/Glue.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace loom::sdl {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// By display name. Never destroyed: the connections stay reachable for the leak check at exit.
std::map<std::string, Display*>& held() {
    static auto* displays = new std::map<std::string, Display*>;
    return *displays;
}
#endif

// Keeps a connection to the display SDL's X11 driver opened (it names it by DISPLAY as well).
void hold_display() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* current = SDL_GetCurrentVideoDriver();
    if (current == nullptr || std::string_view(current) != "x11") return;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr) return;
    auto& displays = held();
    if (displays.count(name) != 0) return;
    if (Display* display = XOpenDisplay(name)) displays.emplace(name, display);
#endif
}

}  // namespace

bool shows_nothing(const char* driver) {
    const std::string_view name = driver == nullptr ? "" : driver;
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

std::optional<std::string> start_shown_video() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string(SDL_GetError());
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((asked != nullptr && asked[0] != '\0') || !shows_nothing(SDL_GetCurrentVideoDriver())) {
        hold_display();
        return std::nullopt;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::string shown;
    for (int k = 0; k < SDL_GetNumVideoDrivers(); ++k) {
        const char* driver = SDL_GetVideoDriver(k);
        if (shows_nothing(driver)) continue;
        if (!shown.empty()) shown += ",";
        shown += driver;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, shown.c_str());
    const bool opened = !shown.empty() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string reason = shown.empty() ? "No available video device" : SDL_GetError();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!opened) return reason;
    hold_display();
    return std::nullopt;
}

void release_displays() {
#if defined(SDL_VIDEO_DRIVER_X11)
    for (auto& [name, display] : held()) XCloseDisplay(display);
    held().clear();
#endif
}

unsigned load_gl() {
    // Every entry point the driver offers, not only those its extension list names (a core
    // context lists none the old way).
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    if (result != GLEW_OK) return result;
    // The loader's own probing leaves an error behind in a core context (GL_INVALID_ENUM); it
    // is not the renderer's to find.
    for (int k = 0; k < 8 && glGetError() != GL_NO_ERROR; ++k) {
    }
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at exit must still see the driver, to suppress what it keeps.
    keep_gl_drivers_loaded();
#endif
    return result;
}

}  // namespace loom::sdl
