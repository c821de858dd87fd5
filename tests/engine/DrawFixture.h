#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "render/RenderTexture.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "tests/render/RendererFixture.h"

namespace cellarnix::test {

// What the engine draws (visuals, the drawing helpers) through the renderer's default batcher
// into a target that covers the 64 x 64 screen.
class EngineDrawTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        kiln::Kiln::renderer = renderer().shared_from_this();
        kiln::Kiln::utils = pigment::Services::utils;
        target_ = screen_target();
        renderer().set_target(target_);
    }

    void TearDown() override {
        kiln::Kiln::renderer = nullptr;
        RendererTest::TearDown();
    }

    // The target's pixels once one frame is drawn.
    void draw() {
        renderer().process();
        pixels_ = target_->fetch(zeros(size * size * 4));
    }

    // From the top-left.
    RGBA pixel(int32_t x, int32_t y) const {
        return cellarnix::test::pixel(pixels_, size, x, size - 1 - y);
    }

    // A square texture of one colour per texel, given by name, rows from the top.
    static pigment::TexturePtr texels(const std::string& id, const std::vector<std::string>& rows) {
        std::vector<int> values;
        for (const std::string& row : rows) {
            for (char c : row) {
                const RGBA& v = c == 'r' ? red : c == 'g' ? green : c == 'b' ? blue
                                : c == 'w' ? white : black;
                values.insert(values.end(), v.begin(), v.end());
            }
        }
        return texture(id, static_cast<int32_t>(rows.size()), values);
    }

    struct Probe {
        const char* what;
        int32_t x, y;
        RGBA expected;
    };
    void expect_probes(const std::vector<Probe>& probes) const {
        for (const Probe& p : probes) EXPECT_TRUE(near(pixel(p.x, p.y), p.expected)) << p.what;
    }

    pigment::RenderTexturePtr target_;
    Pixels pixels_;
};

}  // namespace cellarnix::test
