#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

struct SDL_Window;

namespace cellarnix::test {

// The two kinds of context the renderer runs on: a legacy (compatibility) context for the
// version-less shader dialect, and a 3.3 core context for the "#version 330 core" one.
enum class GLProfile { legacy, core };

std::string to_string(GLProfile profile);
void PrintTo(GLProfile profile, std::ostream* out);

// A real OpenGL context on a hidden SDL window (under Xvfb in tests), with the loader
// initialised right after the context became current, as the runtime does it. Throws when
// no context can be made. Everything is released in the destructor.
class GLContext {
public:
    explicit GLContext(GLProfile profile, int width = 64, int height = 64);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    GLProfile profile() const { return profile_; }
    SDL_Window* window() const { return window_; }

    // Raw GL queries that bypass the counted calls, to check what GL itself holds.
    static int32_t integer(uint32_t pname);
    static std::array<int32_t, 4> integers4(uint32_t pname);
    // The texture bound to `binding` (GL_TEXTURE_BINDING_2D, ...) on texture unit `unit`
    // (0, 1, ...); the active unit is restored afterwards.
    static int32_t texture_binding(uint32_t binding, int32_t unit);
    static bool enabled(uint32_t capability);
    // A linked program of the context's dialect that draws white; made with raw GL calls.
    uint32_t link_white_program() const;

    // Drops pending GL errors (a loader may leave one behind in a core context).
    static void clear_errors();

private:
    void release();

    GLProfile profile_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

// A test that runs once per profile with a fresh context.
class GLTest : public testing::TestWithParam<GLProfile> {
protected:
    void SetUp() override { context_ = std::make_unique<GLContext>(GetParam()); }
    void TearDown() override { context_.reset(); }

    GLContext& context() { return *context_; }
    bool core() const { return GetParam() == GLProfile::core; }

private:
    std::unique_ptr<GLContext> context_;
};

}  // namespace cellarnix::test

// Runs every test of a GLTest suite in both profiles.
#define CELLARNIX_GL_PROFILES(Suite)                                                           \
    INSTANTIATE_TEST_SUITE_P(                                                                  \
        Profiles, Suite,                                                                       \
        testing::Values(cellarnix::test::GLProfile::legacy, cellarnix::test::GLProfile::core), \
        [](const testing::TestParamInfo<cellarnix::test::GLProfile>& info) {                   \
            return cellarnix::test::to_string(info.param);                                     \
        })
