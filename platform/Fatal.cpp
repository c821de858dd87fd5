/*
 * Reports an error that escapes the program's top-level body. `run_guarded` catches anything, and
 * `describe_error` turns it into text. The text goes to standard error and, when
 * `error_box_enabled` allows, to an SDL message box. The run then ends with exit code 1.
 */
#include "platform/Fatal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Thrown.h"

namespace loom {

namespace {
bool env_set(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as unset.
    return value != nullptr && value[0] != '\0';
}
}  // namespace

std::string describe_error(std::exception_ptr error) {
    try {
        // Rethrowing is how the caught type is examined; `Thrown` is tried first, so its text form
        // is preferred.
        std::rethrow_exception(error);
    } catch (const Thrown& thrown) {
        return thrown.text();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

bool error_box_enabled() {
    return env_set("DISPLAY") && !env_set("CELLARNIX_NO_ERROR_BOX") && !env_set("CI");
}

int run_guarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (...) {
        std::string text = describe_error(std::current_exception());
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        // The box is a second way to tell; that it could not open is said on the first.
        if (error_box_enabled() &&
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), nullptr) != 0) {
            std::fprintf(stderr, "the \"Error\" message box could not be shown: %s\n",
                         SDL_GetError());
            std::fflush(stderr);
        }
        return 1;
    }
}

}  // namespace loom
