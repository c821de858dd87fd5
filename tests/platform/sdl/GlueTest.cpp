/*
 * Tests the small SDL wrappers: event polling into a fixed byte record, GL attribute queries,
 * window size and position queries that write into caller records, and the base and preference
 * paths. Queries without a window or video subsystem must leave records alone or answer -1. The
 * window tests share a hidden real window with a GL context, and they are skipped when no X
 * display is set.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sdl/Glue.h"
#include "platform/sdl/Video.h"

namespace {

using namespace loom::sdl;

TEST(SdlGlue, PollCopiesTheWholeEventOrGivesZeros) {
    // Before SDL is initialised, polling finds nothing and returns an all-zero record.
    Event none = sdl_poll_event();
    EXPECT_EQ(none.type(), 0u);
    EXPECT_EQ(none.bytes, Event{}.bytes);

    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event pushed{};
    pushed.type = SDL_USEREVENT;
    pushed.user.code = 1234;
    ASSERT_EQ(SDL_PushEvent(&pushed), 1);
    Event got = sdl_poll_event();
    EXPECT_EQ(got.type(), static_cast<uint32_t>(SDL_USEREVENT));
    SDL_Event back;
    // The record holds SDL's event bytes as they are, so copying them back restores the user code.
    std::memcpy(&back, got.bytes.data(), sizeof back);
    EXPECT_EQ(back.user.code, 1234);
    // The queue held only the pushed event.
    EXPECT_EQ(sdl_poll_event().type(), 0u);
    SDL_Quit();
}

TEST(SdlGlue, GlAttributeIsMinusOneWhenSdlCannotTell) {
    // No video subsystem: SDL reports nothing.
    EXPECT_EQ(sdl_gl_get_attribute(SDL_GL_RED_SIZE), -1);
}

TEST(SdlGlue, WindowQueriesKeepTheRecordWithoutAWindow) {
    // A null window returns the same record with its values untouched.
    Size size{7, 9};
    EXPECT_EQ(&sdl_window_size(nullptr, size), &size);
    EXPECT_EQ(size.w, 7);
    EXPECT_EQ(size.h, 9);
    EXPECT_EQ(&sdl_gl_drawable_size(nullptr, size), &size);
    EXPECT_EQ(size.w, 7);
    Position position{5, 5};
    EXPECT_EQ(&sdl_window_position(nullptr, position), &position);
    EXPECT_EQ(position.x, 5);
    EXPECT_EQ(position.y, 5);
}

TEST(SdlGlue, BasePathIsTheProgramsFolder) {
    auto base = sdl_base_path();
    ASSERT_TRUE(base.has_value());
    // `/proc/self/exe` links to the running program, and the base path is its folder with a
    // trailing slash.
    auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(*base, exe.parent_path().string() + "/");
}

TEST(SdlGlue, PrefPathIsMadeUnderTheUsersDataFolder) {
    char folder[] = "/tmp/cellarnix-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The preference folder is made under `XDG_DATA_HOME` as org/app/ and must exist afterwards.
    setenv("XDG_DATA_HOME", folder, 1);
    auto pref = sdl_pref_path("org", "app");
    ASSERT_TRUE(pref.has_value());
    EXPECT_EQ(*pref, std::string(folder) + "/org/app/");
    EXPECT_TRUE(std::filesystem::is_directory(*pref));
    std::filesystem::remove_all(folder);
}

// A real window and GL context on the X display.
class SdlGlueWindow : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        // An empty result means the video subsystem started; otherwise it holds the error text
        // shown on failure.
        const auto video = loom::sdl::start_shown_video();
        ASSERT_FALSE(video) << *video;
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // Hidden 64×48 window; the GL attributes set above apply to it and to its context.
        window_ = SDL_CreateWindow("glue", 40, 30, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
    }

    // Teardown also runs after a failed or skipped setup, hence the null checks.
    void TearDown() override {
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

TEST_F(SdlGlueWindow, GlAttributesOfTheContext) {
    EXPECT_EQ(sdl_gl_get_attribute(SDL_GL_RED_SIZE), 8);
    EXPECT_EQ(sdl_gl_get_attribute(SDL_GL_DOUBLEBUFFER), 1);
    // An attribute number SDL does not answer for gives -1 as well.
    EXPECT_EQ(sdl_gl_get_attribute(999), -1);
}

TEST_F(SdlGlueWindow, SizesAndPositionAreWrittenIntoTheRecord) {
    Size size{1, 1};
    EXPECT_EQ(&sdl_window_size(window_, size), &size);
    EXPECT_EQ(size.w, 64);
    EXPECT_EQ(size.h, 48);
    Size drawable{1, 1};
    sdl_gl_drawable_size(window_, drawable);
    EXPECT_EQ(drawable.w, 64);
    EXPECT_EQ(drawable.h, 48);

    Position position{5, 5};
    EXPECT_EQ(&sdl_window_position(window_, position), &position);
    int x = -1, y = -1;
    // The position is compared with SDL's own reading rather than the coordinates asked for at
    // creation.
    SDL_GetWindowPosition(window_, &x, &y);
    EXPECT_EQ(position.x, x);
    EXPECT_EQ(position.y, y);
}

}  // namespace
