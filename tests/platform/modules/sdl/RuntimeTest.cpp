/*
 * Exercises the SDL runtime module's operations one by one on a core that is never run: the
 * fixture's `make` builds the module, and each test calls `ready`, queries or shutdown itself. It
 * covers start-up and the platform clock, start-up failure when no video driver can open a
 * display, pixel-ratio arithmetic, and the way window flags and GL attributes follow the settings
 * records. It then checks real window and context creation for both GL profiles, reading actual
 * attributes back into records, creation failures, fullscreen and grab toggles, and the two kinds
 * of shutdown. Error cases are checked by the kind and the exact shape of the error text.
 */
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/native/Runtime.h"
#include "platform/modules/sdl/Runtime.h"
#include "platform/sdl/Helper.h"
#include "platform/types/Error.h"
#include "tests/platform/modules/sdl/SdlRuntimeFixture.h"
#include "tests/support/GLContext.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedEnv.h"

namespace {

using cellarnix::test::GLProfile;
using cellarnix::test::SdlRuntimeTest;
using loom::types::Error;
using loom::types::OpenGLProfile;
using loom::types::RenderSettings;
using loom::types::WindowSettings;

void ask_for(RenderSettings& render, GLProfile profile) {
    // The legacy profile leaves the record's OpenGL settings as they are.
    if (profile == GLProfile::core)
        render.opengl = {.major = 3, .minor = 3, .profile = OpenGLProfile::core};
}

// Expects `run` to throw a platform error of `kind` whose text is `prefix`,
// SDL's error in grave accents and the closing parenthesis.
template <class Run>
void expect_sdl_failure(Run run, Error::Kind kind, const std::string& prefix) {
    // With prefix P, the text must be P, a grave accent, SDL's message, then "`)". The size check
    // demands P plus 3 characters plus at least one character of message.
    try {
        run();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), kind);
        EXPECT_EQ(e.text().rfind(prefix + "`", 0), 0u) << e.text();
        EXPECT_GT(e.text().size(), prefix.size() + 3) << "SDL's error is missing: " << e.text();
        EXPECT_EQ(e.text().substr(e.text().size() - 2), "`)") << e.text();
    }
}

using SdlRuntime = SdlRuntimeTest;

TEST_F(SdlRuntime, ConstructionStartsSdlAndThePlatformClock) {
    // The manual clock must be set before `make`, because construction captures the start time:
    // 12.5 at start and 13 later give an elapsed timestamp of 0.5.
    cellarnix::test::ManualClock clock;
    clock.set(12.5);
    auto& module = make();
    EXPECT_EQ(module.name, "sdl");
    EXPECT_EQ(module.app, core.get());
    EXPECT_EQ(core->os, "linux");
    EXPECT_EQ(loom::core::native::Runtime::timestamp_start, 12.5);
    clock.set(13);
    EXPECT_EQ(loom::Loom::get_timestamp(), 0.5);
    EXPECT_EQ(core->config->runtime, loom::types::Json::object());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_VIDEO), SDL_INIT_TIMER | SDL_INIT_VIDEO);
    EXPECT_EQ(module.window, nullptr);
    // With no window yet, both sizes read 0.
    EXPECT_EQ(module.window_width(), 0);
    EXPECT_EQ(module.window_height(), 0);
}

TEST_F(SdlRuntime, AVideoSystemSdlCannotStartStopsStartUpSayingNoDisplayOpened) {
    // Every case must fail with this prefix, followed by SDL's reason, and end in " not
    // available`)", which is the 16 characters checked at the end.
    const std::string prefix =
        "init(runtime / sdl / failed to init video / no display could be opened / `";
    struct Case {
        std::optional<std::string> driver;
        std::optional<std::string> display;
        std::string reason;  // SDL's own, in part
    } cases[] = {
        {"no-such-driver", ":0", "no-such-driver not available"},
        // No display at all, and one that cannot be reached: SDL would fall back on a driver
        // that shows nothing; its reason is that of the drivers that show windows.
        {std::nullopt, std::nullopt, "x11"},
        {std::nullopt, ":65000", "x11"},
    };
    // `ScopedEnv` restores each variable when the iteration ends, and Wayland variables are
    // cleared so only the X11 path can be tried.
    for (const auto& c : cases) {
        cellarnix::test::ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        cellarnix::test::ScopedEnv display("DISPLAY", c.display);
        cellarnix::test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        cellarnix::test::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", std::nullopt);
        try {
            make();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::init);
            EXPECT_EQ(e.text().rfind(prefix + c.reason, 0), 0u) << e.text();
            EXPECT_EQ(e.text().substr(e.text().size() - 16), " not available`)") << e.text();
        }
        // Clears whatever SDL started before the failure, so the next case starts from nothing.
        SDL_Quit();
    }
}

// Without a window the ratio keeps the last stored value, 1 at first. The pixel conversion floors:
// at ratio 2, 10.4 becomes 20.8 and then 20, and -0.2 becomes -0.4 and then -1.
TEST_F(SdlRuntime, ThePixelRatioWithoutAWindowWidthIsThePreviousOne) {
    auto& module = make();
    // No window: SDL reports no size at all.
    EXPECT_EQ(module.window_device_pixel_ratio(), 1.0);
    module.window_dpr = 2;
    EXPECT_EQ(module.window_device_pixel_ratio(), 2.0);
    EXPECT_EQ(module.to_pixels(10.4), 20);
    EXPECT_EQ(module.to_pixels(-0.2), -1);
}

TEST_F(SdlRuntime, WindowFlagsFollowTheWindowRecord) {
    struct Case {
        bool fullscreen, true_fullscreen, borderless, resizable;
        int32_t flags;
    };
    // The last case shows that `true_fullscreen` alone changes nothing; it only alters the result
    // together with `fullscreen`.
    std::vector<Case> cases = {
        {false, false, false, true, 0x2022},     {false, false, false, false, 0x2002},
        {false, false, true, false, 0x2012},     {true, false, false, true, 0x2022 | 0x1001},
        {true, true, false, true, 0x2022 | 0x1}, {false, true, false, true, 0x2022},
    };
    auto& module = make();
    for (const Case& c : cases) {
        WindowSettings window;
        window.fullscreen = c.fullscreen;
        window.true_fullscreen = c.true_fullscreen;
        window.borderless = c.borderless;
        window.resizable = c.resizable;
        EXPECT_EQ(module.window_flags(window), c.flags);
    }
}

TEST_F(SdlRuntime, GlAttributesFollowTheRenderRecord) {
    struct Case {
        std::string name;
        loom::types::OpenGLSettings opengl;
        // accelerated visual, profile mask, major, minor as SDL then holds them
        std::array<int, 4> attributes;
        std::array<int32_t, 2> version_after;
    };
    // Before each case: SDL's defaults (no profile, version 2.1) and no
    // accelerated visual (0), so that what is left alone shows.
    std::vector<Case> cases = {
        {"default", {}, {0, 2, 2, 1}, {0, 0}},
        {"core 3.2", {3, 2, OpenGLProfile::core}, {1, 1, 3, 2}, {3, 2}},
        {"gles without a version", {0, 5, OpenGLProfile::gles}, {1, 4, 2, 0}, {2, 0}},
        {"gles 3.1", {3, 1, OpenGLProfile::gles}, {1, 4, 3, 1}, {3, 1}},
        {"unknown profile", {4, 6, static_cast<OpenGLProfile>(7)}, {0, 0, 4, 6}, {4, 6}},
    };
    // Each case starts from SDL's reset attributes with the accelerated visual cleared, so any
    // attribute the module does not set keeps that starting value.
    auto& module = make();
    for (const Case& c : cases) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 0);
        RenderSettings render;
        render.opengl = c.opengl;
        // The record is also rewritten: a GLES request with major 0 comes back as 2.0. An unknown
        // profile sets only the version, leaving the accelerated visual at 0.
        module.apply_GL_attr(render);
        std::array<int, 4> got{};
        SDL_GL_GetAttribute(SDL_GL_ACCELERATED_VISUAL, &got[0]);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &got[1]);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &got[2]);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &got[3]);
        EXPECT_EQ(got, c.attributes) << c.name;
        EXPECT_EQ((std::array<int32_t, 2>{render.opengl.major, render.opengl.minor}),
                  c.version_after)
            << c.name;
    }
}

// Parameterised by GL profile and instantiated through `CELLARNIX_GL_PROFILES` below.
class SdlRuntimeWindow : public SdlRuntimeTest, public testing::WithParamInterface<GLProfile> {};

TEST_P(SdlRuntimeWindow, OpensTheWindowAndTheContextOfTheConfiguredProfile) {
    ask_for(core->config->render, GetParam());
    auto& module = make();
    // `ready` creates the window and context and makes the context current. The default settings
    // give 960×640 at ratio 1.
    module.ready();
    ASSERT_NE(module.window, nullptr);
    ASSERT_NE(module.gl, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), module.gl);
    EXPECT_EQ(module.window_width(), 960);
    EXPECT_EQ(module.window_height(), 640);
    EXPECT_EQ(module.window_dpr, 1.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no error left by the loader";

    // The entry points are loaded, and only a compatibility context takes
    // the fixed-function calls.
    ASSERT_NE(glGenVertexArrays, nullptr);
    // Fixed-function calls raise a GL error on a core context, so a clean `glMatrixMode` is
    // expected only for legacy.
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError() == GL_NO_ERROR, GetParam() == GLProfile::legacy);
    if (GetParam() == GLProfile::core) {
        GLint major = 0, minor = 0, mask = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        // Folds the version into one number, so 3.3 gives 33 and 4.1 gives 41.
        EXPECT_GE(major * 10 + minor, 33);
        EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    }

    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::array<uint8_t, 4> pixel{};
    // Reads a pixel inside the window after clearing to green, proving the context draws into the
    // window's framebuffer.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<uint8_t, 4>{0, 255, 0, 255}));
    module.window_swap();

    // The configuration keeps what was asked for.
    EXPECT_EQ(core->config->window.x, WindowSettings::undefined_position);
    EXPECT_EQ(core->config->window.title, "loom app");
    EXPECT_EQ(core->config->render.depth, 0);
}

TEST_P(SdlRuntimeWindow, TheActualAttributesAndSizeReadBackIntoARecord) {
    ask_for(core->config->render, GetParam());
    core->config->render.depth = 24;
    core->config->render.stencil = 8;
    core->config->window.width = 320;
    core->config->window.height = 200;
    auto& module = make();
    module.ready();

    // Both update calls write the actual values into the given record and return that same record.
    RenderSettings render = core->copy_render_config(core->config->render);
    EXPECT_EQ(&module.update_render_config(module.window, render), &render);
    EXPECT_EQ(render.depth, 24);
    EXPECT_EQ(render.stencil, 8);
    EXPECT_EQ(render.red_bits, 8);
    EXPECT_EQ(render.opengl.profile,
              GetParam() == GLProfile::core ? OpenGLProfile::core : OpenGLProfile::compatibility);

    WindowSettings window = core->copy_window_config(core->config->window);
    // Zeroing the cached width shows that `update_window_config` also refreshes the module's own
    // width.
    module.window_w = 0;
    EXPECT_EQ(&module.update_window_config(module.window, window), &window);
    EXPECT_EQ(window.width, 320);
    EXPECT_EQ(window.height, 200);
    EXPECT_EQ(module.window_w, 320);
    // The undefined position in the request is replaced by the window's real position.
    EXPECT_NE(window.x, WindowSettings::undefined_position);
}

TEST_P(SdlRuntimeWindow, ZeroBitsGiveAWindowWithoutDepthStencilOrMultisampling) {
    // What an earlier window asked for must not come along either.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Depth 24, stencil 8 and 4-sample multisampling are set beforehand; zero bits in the record
    // must clear these left-over attributes.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    ask_for(core->config->render, GetParam());
    auto& module = make();
    module.ready();
    const auto attached = [](GLenum attachment) {
        GLint type = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        return type;
    };
    // On the default framebuffer, an object type of `GL_NONE` means no such buffer exists.
    EXPECT_EQ(attached(GL_DEPTH), GL_NONE);
    EXPECT_EQ(attached(GL_STENCIL), GL_NONE);
    EXPECT_NE(attached(GL_BACK_LEFT), GL_NONE);
    GLint samples = -1;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 0);
}

CELLARNIX_GL_PROFILES(SdlRuntimeWindow);

TEST_F(SdlRuntime, AWindowSdlCannotMakeIsAnError) {
    // No visual has 64 bits of red.
    core->config->render.red_bits = 64;
    // Construction succeeds; only `ready`, which creates the window, must fail.
    auto& module = make();
    expect_sdl_failure([&] { module.ready(); }, Error::Kind::error,
                       "error(runtime / sdl / failed to create platform window, unable to "
                       "recover / ");
}

TEST_F(SdlRuntime, AContextSdlCannotMakeIsAnError) {
    // Version 9.9 is beyond any driver, so the window opens but the context cannot be made.
    core->config->render.opengl = {.major = 9, .minor = 9, .profile = OpenGLProfile::core};
    auto& module = make();
    expect_sdl_failure([&] { module.ready(); }, Error::Kind::error,
                       "error(runtime / sdl / failed to create render context, unable to "
                       "recover / ");
}

TEST_F(SdlRuntime, FullscreenAndGrabSwitchBothWays) {
    auto& module = make();
    module.ready();
    // Fullscreen is the desktop kind, checked through its window flag.
    EXPECT_TRUE(module.window_fullscreen(true));
    EXPECT_EQ(SDL_GetWindowFlags(module.window) & SDL_WINDOW_FULLSCREEN_DESKTOP,
              static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_TRUE(module.window_fullscreen(false, true));
    EXPECT_EQ(SDL_GetWindowFlags(module.window) & SDL_WINDOW_FULLSCREEN, 0u);

    // Grabbing turns SDL's relative mouse mode on, and releasing turns it off.
    EXPECT_TRUE(module.window_grab(true));
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    EXPECT_TRUE(module.window_grab(false));
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

TEST_F(SdlRuntime, AnImmediateShutdownLeavesSdlRunning) {
    auto& module = make();
    module.ready();
    // A timer with a very long interval stays pending, so the count shows which shutdown clears
    // it.
    loom::sdl::Helper::add_timer(
        1000000, loom::sdl::Helper::TimerCallback([](int32_t, const std::any&) { return 0; }), {});

    // An immediate shutdown leaves SDL, the window and pending timers alone; the following full
    // shutdown quits SDL, clears timers and nulls both handles.
    module.shutdown(true);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_NE(module.window, nullptr);
    EXPECT_EQ(loom::sdl::Helper::timers().size(), 1u);

    module.shutdown();
    EXPECT_EQ(SDL_WasInit(0), 0u);
    EXPECT_EQ(loom::sdl::Helper::timers().size(), 0u);
    EXPECT_EQ(module.window, nullptr) << "no handle outlives SDL";
    EXPECT_EQ(module.gl, nullptr);
}

}  // namespace
