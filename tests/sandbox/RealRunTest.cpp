#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/OwnDisplay.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/XSession.h"

// The program as a player starts it: tools/run.sh opens the game full-screen, and the test plays
// it through the display server's own input, as a mouse and a keyboard would, reading the screen
// back. The test runs its own X server, so no other window is in the way, with a screen of the
// game's window size: with no window manager to obey it, a desktop full-screen window keeps the
// size it was made with. The run is bounded: every wait has a deadline, and whatever the test
// started and is still running at its end is killed.
namespace {

using Clock = std::chrono::steady_clock;
using cellarnix::test::Rgb;

class RealRun : public testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<cellarnix::test::OwnDisplay>(screen, false);
        display = server->name();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        x11 = std::make_unique<cellarnix::test::XSession>(display.c_str());
    }

    void TearDown() override {
        x11.reset();
        if (game > 0) {
            kill(-game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        server.reset();
    }

    // Starts tools/run.sh on the build this test belongs to, in a process group of its own,
    // its output in a file. With `leak_check`, a sanitizer build checks for leaks at exit as it
    // does when a user starts it: with the suppressions it carries, none from the environment.
    void start(bool leak_check = false) {
        const std::filesystem::path source = CELLARNIX_PROJECT_DIR;
        output = folder.path() / "output.txt";
        const pid_t self = getpid();
        game = fork();
        ASSERT_GE(game, 0);
        if (game == 0) {
            cellarnix::test::end_with_parent(self);
            setpgid(0, 0);
            setenv("CELLARNIX_BUILD_DIR", CELLARNIX_BUILD_DIR, 1);
            setenv("DISPLAY", display.c_str(), 1);
            // A sanitizer build reports what the system's GL and X libraries keep at exit; the
            // game's own leaks are checked where it runs inside the test programs.
            const char* sanitizer = std::getenv("ASAN_OPTIONS");
            if (leak_check) {
                unsetenv("ASAN_OPTIONS");
                unsetenv("LSAN_OPTIONS");
            } else {
                setenv("ASAN_OPTIONS",
                       (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
            }
            FILE* out = std::freopen(output.c_str(), "w", stdout);
            if (!out) _exit(126);
            // Errors and the sanitizers' reports go with the rest, for the failure message.
            if (dup2(fileno(out), STDERR_FILENO) < 0) _exit(126);
            const std::string script = (source / "tools" / "run.sh").string();
            execl("/bin/bash", "bash", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(game, game);
    }

    // Starts the game and waits for its window and its first updates.
    void start_playing(bool leak_check = false) {
        start(leak_check);
        ASSERT_TRUE(until(120, [&] { return (window = x11->find_window("Cellarnix")) != 0; }))
            << tail();
        // No window manager gives the keyboard to the window; do what one would.
        x11->focus(window);
        ASSERT_TRUE(updates_pass(10, 60)) << "the game does not update:\n" << tail();
    }

    // Polls `done` until it holds or `seconds` pass; fails when the game ended on the way.
    bool until(double seconds, const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            if (done()) return true;
            if (exited()) {
                ADD_FAILURE() << "the game ended early:\n" << tail();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }

    bool exited() {
        if (game <= 0) return true;
        int status = 0;
        if (waitpid(game, &status, WNOHANG) != game) return false;
        game = 0;
        status_ = status;
        return true;
    }

    // Update lines the game has traced so far: each update writes its elapsed time, which the
    // console's trace hook prints after the game's position, "Main:240: ".
    int updates() {
        std::ifstream in(output);
        int count = 0;
        const std::string position = "Main:240: ";
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(position, 0) != 0) continue;
            const std::string value = line.substr(position.size());
            if (!value.empty() && value.find_first_not_of("0123456789.e-") == std::string::npos) {
                ++count;
            }
        }
        return count;
    }

    std::string tail() {
        std::ifstream in(output);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
    }

    bool updates_pass(int count, double seconds) {
        const int from = updates();
        return until(seconds, [&] { return updates() >= from + count; });
    }

    std::string screen = "960x640x24";
    std::string display;
    std::unique_ptr<cellarnix::test::OwnDisplay> server;
    std::unique_ptr<cellarnix::test::XSession> x11;
    pid_t game = 0;
    Window window = 0;
    std::optional<int> status_;
    cellarnix::test::TemporaryFolder folder{"cellarnix-run-XXXXXX"};
    std::filesystem::path output;
};

// The game starts full-screen, steps its world, paints sand where the mouse presses, lets it
// fall, and ends with exit status 0 on Escape.
TEST_F(RealRun, StartsStepsPaintsAndQuitsOnEscape) {
    ASSERT_NO_FATAL_FAILURE(start_playing());

    // Mid-width, a fifth down: clear of the buttons and the captions.
    const int x = x11->width / 2;
    const int y = x11->height / 5;
    const int floor = x11->height - 4;
    auto pixel = [&](int px, int py) { return x11->pixel(px, py); };
    const Rgb air = pixel(x, y);
    const Rgb floor_before = pixel(x, floor);
    x11->key(XK_4);
    x11->move(x, y);
    x11->button(1, true);
    ASSERT_TRUE(updates_pass(6, 30)) << tail();
    const Rgb sand = pixel(x, y);
    x11->button(1, false);
    EXPECT_NE(sand, air) << "nothing painted under the mouse";

    // Released, the sand falls away from under the cursor and piles on the floor.
    EXPECT_TRUE(until(120, [&] { return pixel(x, y) == air && pixel(x, floor) != floor_before; }))
        << "under the cursor " << pixel(x, y) << ", air " << air << ", floor "
        << pixel(x, floor) << " (was " << floor_before << "), sand " << sand;

    x11->key(XK_Escape);
    ASSERT_TRUE(until(60, [&] { return exited(); })) << "the game did not end on Escape";
    ASSERT_TRUE(status_.has_value());
    EXPECT_TRUE(WIFEXITED(*status_)) << *status_;
    EXPECT_EQ(WEXITSTATUS(*status_), 0) << tail();
}

// Painting, the focus goes to another program's window while the button is held, and the button
// is let go over that window, out of the game's sight. Once the focus is back (without a click),
// a pointer moved over the world paints nothing.
TEST_F(RealRun, LosingTheFocusWhilePaintingStopsTheBrush) {
    ASSERT_NO_FATAL_FAILURE(start_playing());
    const int x = x11->width / 2;
    const int y = x11->height / 5;
    // Another point of open air over the world, left of the first, clear of the buttons.
    const int free_x = x11->width / 4;
    const Rgb air = x11->pixel(x, y);
    const Window other = x11->open_window(x11->width - 200, x11->height - 150, 180, 130);
    x11->key(XK_4);
    x11->move(x, y);
    x11->button(1, true);
    ASSERT_TRUE(updates_pass(6, 30)) << tail();
    ASSERT_TRUE(until(10, [&] { return x11->pixel(x, y) != air; })) << "nothing painted";

    x11->focus(other);
    // The game lets go of the pointer it held while the button was down once it has seen the
    // focus go; the release then goes to the other window.
    ASSERT_TRUE(until(30, [&] { return x11->pointer_free(other); })) << tail();
    x11->move(x11->width - 110, x11->height - 85);
    x11->button(1, false);
    ASSERT_TRUE(updates_pass(4, 30)) << tail();

    x11->focus(window);
    const Rgb before = x11->pixel(free_x, y);
    x11->move(free_x, y);
    ASSERT_TRUE(updates_pass(10, 30)) << tail();
    EXPECT_EQ(x11->pixel(free_x, y), before) << "painted with no button down";

    x11->key(XK_Escape);
    ASSERT_TRUE(until(60, [&] { return exited(); })) << "the game did not end on Escape";
}

// On a display larger than the window the game asks for, with no window manager, the window
// keeps that size: the game lays itself out for the window, not the display, and paint lands
// under the pointer. When the window is then sized anew from outside (as a window manager does
// with a full-screen window, here to the very size SDL believes it has, so SDL itself reports
// nothing), the game follows again.
class RealRunOnALargerDisplay : public RealRun {
protected:
    void SetUp() override {
        screen = "1280x800x24";
        RealRun::SetUp();
    }

    // Paints sand at the screen point and tells whether it shows there.
    bool paints_under(int x, int y) {
        const Rgb before = x11->pixel(x, y);
        x11->move(x, y);
        x11->button(1, true);
        const bool shown = updates_pass(6, 30) && until(10, [&] { return x11->pixel(x, y) != before; });
        x11->button(1, false);
        return shown;
    }
};

TEST_F(RealRunOnALargerDisplay, TheGameFollowsTheWindowsRealSize) {
    ASSERT_NO_FATAL_FAILURE(start_playing());
    const auto shown = x11->geometry(window);
    ASSERT_EQ(shown.w, 960) << "a window manager sized the window";
    ASSERT_EQ(shown.h, 640);
    // The grid is a third of the window, not of the display.
    EXPECT_NE(tail().find("Intended size: 320, 212"), std::string::npos) << tail();
    x11->key(XK_4);
    EXPECT_TRUE(paints_under(shown.x + 480, shown.y + 160)) << "no paint under the pointer";

    x11->place(window, 0, 0, 1280, 800);
    ASSERT_TRUE(updates_pass(4, 30)) << tail();
    x11->key(XK_3);
    EXPECT_TRUE(paints_under(1100, 150)) << "no paint under the pointer after the window grew";

    x11->key(XK_Escape);
    ASSERT_TRUE(until(60, [&] { return exited(); })) << "the game did not end on Escape";
}

// A clean run of the sanitizer build ends with status 0: whatever the system's libraries keep
// at exit is suppressed by the program itself, and the game's own code leaks nothing.
TEST_F(RealRun, ASanitizerBuildQuitsCleanlyOnEscape) {
    ASSERT_NO_FATAL_FAILURE(start_playing(true));
    x11->key(XK_Escape);
    ASSERT_TRUE(until(60, [&] { return exited(); })) << "the game did not end on Escape";
    ASSERT_TRUE(status_.has_value());
    EXPECT_TRUE(WIFEXITED(*status_)) << *status_;
    EXPECT_EQ(WEXITSTATUS(*status_), 0) << tail();
}

}  // namespace
