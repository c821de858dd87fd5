#pragma once

#include <sys/types.h>

#include <string>

// A virtual X server of the test's own, so no other client or window is in the way.
namespace cellarnix::test {

// Ends the calling (child) process when its parent ends: a child must not outlive a test
// process that ends abruptly, or it would hold the output pipe open and the run would wait for
// it until its timeout. `parent` is the parent's id, taken before the fork.
void end_with_parent(pid_t parent);

class OwnDisplay {
public:
    // Starts the server with one screen of `screen` (WxHxDEPTH); it picks a free display number
    // itself. With `resets`, it resets whenever its last client leaves, as a server started
    // without -noreset does. `name()` is empty when the server did not start.
    OwnDisplay(const std::string& screen, bool resets);
    // Ends the server, after the connections the platform keeps to it are closed.
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // ":N".
    const std::string& name() const { return name_; }

    // A mark on the server that lasts until it resets: an atom of the test's, since a reset
    // frees every atom that is not built in. Each call connects for its own time; call them
    // only while another client is connected, or that connection's leaving resets the server.
    void mark() const;
    bool marked() const;

private:
    pid_t server_ = 0;
    std::string name_;
};

}  // namespace cellarnix::test
