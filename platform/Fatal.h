#pragma once

#include <exception>
#include <functional>
#include <string>

namespace loom {

// The text of an error that nobody caught: a thrown value's text form, a
// standard exception's message, or "unknown error".
std::string describe_error(std::exception_ptr error);

// Whether an uncaught error is also shown in the "Error" message box: only when
// a display is set and neither CELLARNIX_NO_ERROR_BOX nor CI is set.
bool error_box_enabled();

// The one top-level handler: runs `body` and returns its exit code; an error
// that escapes it is printed to standard error, shown in the "Error" message
// box when enabled (a box that cannot be shown is reported on standard error
// too), and gives exit code 1.
int run_guarded(const std::function<int()>& body);

}  // namespace loom
