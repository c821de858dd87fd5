/*
 * Tests for VirelmProcessor. Each test puts its checks in `ready`, and sometimes in per-frame
 * `updates`, on a WorldRun, and `run()` drives them. The parameterised tests repeat for each
 * GLProfile. Together they check four things: what construction makes and logs, how the noise
 * texture uses the engine's shared random generator, what one `process` step hands the shader and
 * how it swaps the two targets, and that missing preloaded resources fail with an error naming the
 * id.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Screen.h"
#include "utilities/base/DebugError.h"
#include "utilities/Random.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Uint8Array.h"
#include "render/Batcher.h"
#include "render/Matrix.h"
#include "render/Renderer.h"
#include "render/RenderTexture.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/common/Utils.h"
#include "render/geometry/QuadGeometry.h"
#include "sandbox/Materials.h"
#include "sandbox/Preloaded.h"
#include "sandbox/VirelmProcessor.h"
#include "tests/sandbox/WorldRun.h"
#include "tests/support/SdlEvents.h"
#include "tests/support/Thrown.h"

namespace {

using cellarnix::test::GLProfile;
using cellarnix::test::WorldModel;
using cellarnix::test::WorldRun;
using kiln::Kiln;

// Empty fixture. Each TEST_P below reads its GLProfile through GetParam() and passes it straight
// to WorldRun.
class Processor : public testing::TestWithParam<GLProfile> {};

// An odd size loses its last row and column, and the three size lines say so.
TEST_P(Processor, MakesAnEvenGridClearedToAirAndLogsItsSize) {
    WorldRun run(GetParam());
    run.ready = [] {
        std::vector<std::string> lines;
        // The trace hook captures into the local `lines` by reference, so it is reset as soon as
        // `create` returns; otherwise later trace output would write into a vector that no longer
        // exists.
        loom::api::Debug::set_trace(
            [&](const std::string& message, const loom::api::TracePosition&) {
                lines.push_back(message);
            });
        // Both sizes are odd, so the expected log and fields show them dropped by one to 640 by
        // 360.
        auto processor = VirelmProcessor::create(641, 361);
        loom::api::Debug::reset_trace();

        EXPECT_EQ(lines, (std::vector<std::string>{"Intended size: 640, 360",
                                                   "Supposed size: 640, 360",
                                                   "Actual size: 640, 360"}));
        EXPECT_EQ(processor->width, 640);
        EXPECT_EQ(processor->height, 360);
        EXPECT_EQ(processor->currentMaterial, Materials::AIR);
        EXPECT_EQ(processor->brushSize, 7);
        EXPECT_EQ(processor->orientation, 0);
        EXPECT_EQ(processor->frame, 0);
        EXPECT_TRUE(processor->evenFrame);

        auto first = processor->getCurrentTexture();
        auto second = processor->getPreviousTexture();
        ASSERT_NE(first, second);
        EXPECT_NE(first->id, second->id);
        // Both render targets must be cleared, not only the current one. A grey of 0.25 stored as
        // a byte is 0.25 × 255 = 63.75, which reads back as 64; alpha 1 reads back as 255.
        for (const auto& target : {first, second}) {
            // Cleared air is grey 0.25 with alpha 1 in every texel.
            auto pixels = loom::api::buffers::Uint8Array::create(640 * 360 * 4);
            target->fetch(pixels);
            int off = 0;
            for (int i = 0; i < 640 * 360 * 4; ++i) {
                // Counts mismatching bytes rather than stopping at the first, so a failure reports
                // how much is wrong. Every fourth byte (i % 4 == 3) is alpha.
                off += pixels->data()[i] != (i % 4 == 3 ? 255 : 64);
            }
            EXPECT_EQ(off, 0);
        }
        // Swapping twice must restore the original order, so the targets strictly alternate.
        processor->swapBuffers();
        EXPECT_EQ(processor->getCurrentTexture(), second);
        EXPECT_EQ(processor->getPreviousTexture(), first);
        processor->swapBuffers();
        EXPECT_EQ(processor->getCurrentTexture(), first);
    };
    run.run();
}

// The noise texture holds the engine generator's next 196,608 draws in row order, three per
// texel, and building the processor uses up exactly those draws.
TEST_P(Processor, NoiseIsTheSharedGeneratorsDraws) {
    WorldRun run(GetParam());
    run.ready = [] {
        // A copy of the shared generator taken before `create`, so replaying it predicts exactly
        // the values the noise texture consumed.
        kiln::utils::Random expected = *Kiln::utils->random;
        auto processor = VirelmProcessor::create(8, 6);

        std::vector<int> draws;
        // 256 × 256 texels × 3 channels = 196,608 draws. Flooring a float in [0, 256) gives a byte
        // from 0 to 255.
        for (int k = 0; k < 256 * 256 * 3; ++k) {
            draws.push_back(static_cast<int>(std::floor(expected.float_(0, 256))));
        }
        // After the replay, the next value from both generators must agree. That only holds if
        // `create` took exactly this many draws, no more and no fewer.
        EXPECT_EQ(Kiln::utils->random->get(), expected.get()) << "the noise takes 196,608 draws";

        auto& noise = *processor->noiseTexture;
        EXPECT_EQ(noise.width, 256);
        EXPECT_EQ(noise.height, 256);
        auto pixels = loom::api::buffers::Uint8Array::create(256 * 256 * 4);
        noise.fetch(pixels);
        int differing = 0;
        for (int texel = 0; texel < 256 * 256; ++texel) {
            for (int channel = 0; channel < 3; ++channel) {
                // Texels are RGBA in the fetched buffer, so the channel offset is texel × 4. The
                // alpha byte is not compared.
                differing += pixels->data()[texel * 4 + channel] != draws[texel * 3 + channel];
            }
        }
        EXPECT_EQ(differing, 0);
    };
    run.run();
}

// One step hands the world shader its inputs and swaps the targets; the parity starts at 0
// and alternates, and each step takes three draws for a fresh noise matrix.
TEST_P(Processor, StepHandsTheShaderItsInputsAndSwapsTheTargets) {
    WorldRun run(GetParam());
    run.ready = [] {
        auto processor = VirelmProcessor::create(10, 8);
        auto shader = Preloaded::shader("virelm");
        auto front = processor->getCurrentTexture();
        auto rear = processor->getPreviousTexture();

        std::vector<int> parities;
        std::vector<std::vector<double>> matrices;
        for (int step = 1; step <= 3; ++step) {
            // Copied afresh each step, so the three values below are the ones `process` will draw
            // for this step.
            kiln::utils::Random expected = *Kiln::utils->random;
            const double r1 = expected.get();
            const double r2 = expected.get();
            const double r3 = expected.get();
            const auto drawn_from = processor->getCurrentTexture();
            // Set to a value other than the default 0 before the step, so the check below shows it
            // is forwarded rather than reset.
            processor->orientation = 6;
            processor->process(shader);

            EXPECT_EQ(processor->frame, step);
            // The quad must draw from the target that was current before the swap, that is, the
            // previous state.
            EXPECT_EQ(processor->fullscreenQuad->get_texture(), drawn_from);
            EXPECT_EQ(processor->fullscreenQuad->get_shader(), shader);
            EXPECT_EQ(Kiln::utils->random->get(), expected.get()) << "three draws a step";
            // The comparison above took one more draw from both.

            const auto& u = shader->uniforms;
            parities.push_back(u.ints.at("evenframe")->value);
            EXPECT_EQ(u.ints.at("orientation")->value, 6) << "passed on unchanged";
            EXPECT_EQ(u.vector2s.at("size")->value->x(), 10);
            EXPECT_EQ(u.vector2s.at("size")->value->y(), 8);
            EXPECT_EQ(u.vector2s.at("noisesize")->value->x(), 256);
            EXPECT_EQ(u.vector2s.at("noisesize")->value->y(), 256);
            EXPECT_EQ(u.textures.at("noisetex")->value, processor->noiseTexture);
            EXPECT_EQ(processor->noiseTexture->slot, 1);

            const auto& m = u.matrix4s.at("noisemat")->value->elements;
            // r3 × 360 is an angle in degrees, and the constant converts it to radians. The matrix
            // is column-major: a rotation scaled by k ≈ √2, with a translation of (r1 × 256, r2 ×
            // 256) in elements 12 and 13. For example, r3 = 0.25 gives a = π/2, so the first
            // column is about (0, −1.414).
            const double a = r3 * 360 * 0.017453292519943278;
            const double k = 1.41421356237;
            const std::vector<double> columns{k * std::cos(a), -k * std::sin(a), 0, 0,
                                              k * std::sin(a), k * std::cos(a),  0, 0,
                                              0,               0,                1, 0,
                                              r1 * 256,        r2 * 256,         0, 1};
            std::vector<double> got;
            for (int i = 0; i < 16; ++i) got.push_back(m.get(i));
            for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], columns[i], 1e-12) << "element " << i;
            matrices.push_back(got);
        }
        // The parity uniform records the parity before each step's toggle: 0, 1, 0 for steps one
        // to three.
        EXPECT_EQ(parities, (std::vector<int>{0, 1, 0}));
        EXPECT_NE(matrices[0], matrices[1]);
        // Three steps: the first target made is the rear one again.
        EXPECT_EQ(processor->getCurrentTexture(), rear);
        EXPECT_EQ(processor->getPreviousTexture(), front);
        processor->process(shader);
        EXPECT_EQ(processor->getCurrentTexture(), front);
    };
    run.run();
}

// The world's batchers stay out of the renderer's list: frames come and go, and a world that
// is not stepped (as while the game is paused) keeps every cell.
TEST_P(Processor, FramesLeaveAWorldThatIsNotSteppedAlone) {
    WorldRun run(GetParam());
    std::shared_ptr<VirelmProcessor> processor;
    // A 4 × 4 world. Each character is the material whose id is its position in WorldModel's
    // symbol string.
    const WorldModel world = WorldModel::parse({"s.w#", "~*po", "..ss", "#..w"});
    run.ready = [&] {
        processor = VirelmProcessor::create(world.width, world.height);
        // Seeds the current target with the model, so the readback later can be compared with it
        // cell for cell.
        cellarnix::test::write_world(*processor->getCurrentTexture(), world);
        for (const auto& batcher : Kiln::renderer->batchers) {
            // Neither of the processor's batchers may appear in the renderer's list; this is what
            // keeps ordinary frames from stepping the world.
            EXPECT_NE(batcher, processor->batcher);
            EXPECT_NE(batcher, processor->brushBatcher);
        }
    };
    // Three idle frames, then the check. Nothing calls `process`, so `frame` must still be 0 and
    // every cell unchanged.
    for (int frame = 0; frame < 3; ++frame) run.updates.push_back([] {});
    run.updates.push_back([&] {
        EXPECT_EQ(cellarnix::test::read_world(*processor->getCurrentTexture()), world);
        EXPECT_EQ(processor->frame, 0);
    });
    run.run();
}

// Start-up finds the brush shader by id; without it, the assertion names the missing id.
TEST_P(Processor, MissingBrushShaderFailsNamingIt) {
    WorldRun run(GetParam());
    // Only the world and palette shaders are loaded, leaving out the brush shader that `create`
    // looks up.
    run.shaders = {"virelm", "virelmpalette"};
    run.ready = [] {
        EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>([] { VirelmProcessor::create(8, 8); }),
                  "null_assertion(brush was null ( shader not in the resource cache ))");
    };
    run.run();
}

CELLARNIX_GL_PROFILES(Processor);

// The preloaded lookups of every kind name the id they miss.
TEST(Preloaded, MissingIdsFailNamingTheIdAndKind) {
    // Runs under the legacy profile only, since these lookups do not depend on the GL profile.
    WorldRun run(GLProfile::legacy);
    run.ready = [] {
        using cellarnix::test::thrown_text;
        EXPECT_EQ(thrown_text<kiln::DebugError>([] { Preloaded::shader("nowhere"); }),
                  "null_assertion(nowhere was null ( shader not in the resource cache ))");
        EXPECT_EQ(thrown_text<kiln::DebugError>([] { Preloaded::texture("assets/none.png"); }),
                  "null_assertion(assets/none.png was null ( texture not in the resource cache ))");
        // "virelm" is cached, but as a shader, so the font lookup must still fail; the cache
        // lookup checks the kind, not just the id.
        EXPECT_EQ(thrown_text<kiln::DebugError>([] { Preloaded::font("virelm"); }),
                  "null_assertion(virelm was null ( font not in the resource cache ))")
            << "an id cached as another kind is no font";
        // The same id succeeds when asked for under its own kind.
        EXPECT_EQ(Preloaded::shader("virelm")->id, "virelm");
    };
    run.run();
}

}  // namespace
