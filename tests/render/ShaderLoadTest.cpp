/*
 * Tests how shaders load, run over each case the CELLARNIX_GL_PROFILES macro gives. Each test
 * builds a shader, calls reload, and settles the promise it returns before checking the outcome.
 * The vertex id "default" and the fragment ids "default" and "textured" take their sources from
 * the renderer's DefaultShaders, which SetUp fills in; any other id is read as a text file from
 * the fixture's folder. Failures reject with a nested error text and leave the state failed, while
 * a missing id, missing renderer shaders or an earlier destroy make reload throw at once.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "platform/api/Debug.h"
#include "render/DefaultShaders.h"
#include "render/Shader.h"
#include "tests/render/RenderFixture.h"

namespace {

using cellarnix::test::thrown_text;
using kiln::resource::ResourceState;
using loom::api::PromiseState;
using pigment::Shader;
using pigment::ShaderOptions;
using pigment::ShaderPtr;

// Shaders whose sources come from the renderer's defaults or from text files.
class ShaderLoadTest : public cellarnix::test::AssetRenderTest {
protected:
    void SetUp() override {
        AssetRenderTest::SetUp();
        // The renderer's defaults stand in the context's dialect.
        auto defaults = std::make_shared<pigment::DefaultShaders>();
        defaults->plain.source = {sources().vert, sources().plain};
        defaults->textured.source = {sources().vert, sources().textured};
        renderer().shaders = defaults;
        // Installs a trace handler that drops every message.
        loom::api::Debug::set_trace([](const std::string&, const loom::api::TracePosition&) {});
    }

    // Reloads, settles, then checks that the promise fulfilled with this same shader and that the
    // state is loaded. It returns the shader so tests can chain off it. On failure, the promise's
    // error text is printed.
    ShaderPtr loaded(ShaderPtr shader) {
        auto promise = shader->reload();
        settle(promise);
        EXPECT_EQ(promise->state, PromiseState::fulfilled)
            << loom::api::value_text(promise->result);
        // The result is only cast after a fulfil, because std::any_cast throws if the result holds
        // another type.
        if (promise->state == PromiseState::fulfilled) {
            EXPECT_EQ(std::any_cast<ShaderPtr>(promise->result), shader);
        }
        EXPECT_EQ(shader->state, ResourceState::loaded);
        return shader;
    }
};

// The ids "default"/"textured" give the vert and textured sources set in SetUp, and
// "default"/"default" gives the plain fragment.
TEST_P(ShaderLoadTest, BuiltInIdsBuildFromTheRenderersSources) {
    auto shader = loaded(
        Shader::create(ShaderOptions{.id = "s", .vert_id = "default", .frag_id = "textured"}));
    EXPECT_EQ(shader->vert_source, sources().vert);
    EXPECT_EQ(shader->frag_source, sources().textured);
    EXPECT_TRUE(shader->program);

    auto plain = loaded(
        Shader::create(ShaderOptions{.id = "p", .vert_id = "default", .frag_id = "default"}));
    EXPECT_EQ(plain->frag_source, sources().plain);
}

TEST_P(ShaderLoadTest, OtherIdsAreTextFilesCompiledAsTheyAre) {
    folder.write("world.vert", sources().vert);
    folder.write("world.frag", sources().plain);
    auto shader = Shader::create(
        ShaderOptions{.id = "world", .vert_id = "world.vert", .frag_id = "world.frag"});
    auto promise = shader->reload();
    // reload only queues the work, and nothing changes until the promise is settled.
    EXPECT_EQ(shader->state, ResourceState::unknown) << "nothing runs before the promise steps";
    loaded(shader);
    EXPECT_EQ(shader->vert_source, sources().vert);
    EXPECT_EQ(shader->frag_source, sources().plain);

    // A reload builds afresh from the files as they are then.
    const auto old_program = shader->program;
    loaded(shader);
    // A fresh program object replaces the old one on every reload.
    EXPECT_NE(shader->program, old_program);
}

TEST_P(ShaderLoadTest, AMissingSourceFailsWithTheAssetSystemsError) {
    folder.write("world.vert", sources().vert);
    // "bitmapfont" is not one of the built-in ids, so it is looked up as a file and fails the same
    // way as "missing.frag".
    for (const std::string frag : {"missing.frag", "bitmapfont"}) {
        SCOPED_TRACE(frag);
        auto shader =
            Shader::create(ShaderOptions{.id = "s", .vert_id = "world.vert", .frag_id = frag});
        EXPECT_EQ(rejection(shader->reload()),
                  "error(`s` failed to create :\n\t\terror(data_load file cannot be opened `" +
                      frag + "`)\n)");
        EXPECT_EQ(shader->state, ResourceState::failed);
        EXPECT_FALSE(shader->program);
    }
}

TEST_P(ShaderLoadTest, ABuildThatFailsRejectsWithTheWholeLog) {
    folder.write("bad.frag", "this is not a shader");
    auto shader =
        Shader::create(ShaderOptions{.id = "s", .vert_id = "default", .frag_id = "bad.frag"});
    const std::string rejected = rejection(shader->reload());
    // The rejection embeds the build log verbatim after a blank line.
    EXPECT_EQ(rejected, "error(`s` failed to create :\n\n" + shader->log + ")");
    // rfind with position 0 checks that the log starts with this prefix.
    EXPECT_EQ(shader->log.rfind("\tFailed to compile shader `s`:\n", 0), 0u) << shader->log;
    EXPECT_EQ(shader->state, ResourceState::failed);

    // Mended, it loads; the log keeps the earlier failure.
    folder.write("bad.frag", sources().plain);
    loaded(shader);
    // The log is not cleared on success.
    EXPECT_FALSE(shader->log.empty());
}

TEST_P(ShaderLoadTest, AReloadThatCannotStartGivesNothingUp) {
    auto shader = loaded(
        Shader::create(ShaderOptions{.id = "s", .vert_id = "default", .frag_id = "default"}));
    const auto program = shader->program;

    // Without a fragment id, reload throws before it starts.
    shader->frag_id.reset();
    EXPECT_EQ(
        thrown_text([&] { shader->reload(); }),
        "null_assertion(frag_id was null ( Shader reload requires the ids of both sources ))");
    shader->frag_id = "default";
    renderer().shaders.reset();
    EXPECT_EQ(thrown_text([&] { shader->reload(); }),
              "null_assertion(Kiln.renderer.shaders was null ( Shader reload takes the built-in "
              "sources from the renderer ))");
    // Neither failed start touched the built program.
    EXPECT_EQ(shader->program, program);
    EXPECT_NE(program->id(), 0);

    // Teardown takes the shader out of its cache, so it must be cached.
    kiln::Kiln::resources->add(shader);
    shader->destroy();
    EXPECT_EQ(thrown_text([&] { shader->reload(); }),
              "assertion(state != ResourceState.destroyed)");
}

CELLARNIX_GL_PROFILES(ShaderLoadTest);

}  // namespace
