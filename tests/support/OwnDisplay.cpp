#include "tests/support/OwnDisplay.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "platform/sdl/Video.h"

namespace cellarnix::test {

namespace {

constexpr const char* mark_name = "CELLARNIX_TEST_MARK";

// Runs `use` on a connection of its own to the display; throws when none opens.
template <class Use>
auto with_connection(const std::string& name, Use use) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) throw std::runtime_error("cannot connect to " + name);
    auto result = use(display);
    XCloseDisplay(display);
    return result;
}

}  // namespace

void end_with_parent(pid_t parent) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(125);
}

OwnDisplay::OwnDisplay(const std::string& screen, bool resets) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t self = getpid();
    server_ = fork();
    if (server_ == 0) {
        end_with_parent(self);
        close(fds[0]);
        if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
        const std::string fd = std::to_string(fds[1]);
        const char* no_reset = resets ? nullptr : "-noreset";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", no_reset, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (server_ < 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    // A server that ends closes the pipe; one that is slow to start on a busy machine has a
    // minute.
    while (poll(&ready, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
}

OwnDisplay::~OwnDisplay() {
    if (server_ <= 0) return;
    // Xlib ends the process on a connection whose server is gone, once it is used again.
    loom::sdl::release_displays();
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
}

void OwnDisplay::mark() const {
    with_connection(name_, [](Display* display) { return XInternAtom(display, mark_name, False); });
}

bool OwnDisplay::marked() const {
    return with_connection(
        name_, [](Display* display) { return XInternAtom(display, mark_name, True) != None; });
}

}  // namespace cellarnix::test
