#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "render/BitmapFont.h"
#include "render/DefaultShaders.h"
#include "render/Services.h"
#include "render/Texture.h"
#include "render/common/Utils.h"
#include "tests/render/BatcherHarness.h"
#include "tests/render/geometry/StateResources.h"

namespace cellarnix::test {

// Visuals without a GL context: the engine's renderer with an ordinary default batcher, state
// shaders and a font of round metrics, the utilities on the facade, and no scene, so entities
// stay free.
class VisualHarness : public BatcherHarness {
protected:
    // Point size 10 on a 64 x 32 page: "A" is 8 wide, a line 12 high.
    static constexpr const char* font_descriptor =
        "info face=fixture size=10\n"
        "common lineHeight=12 base=8\n"
        "page id=0 file=\"page.png\"\n"
        "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0\n"
        "char id=65 x=0 y=0 width=6 height=8 xoffset=1 yoffset=2 xadvance=5 page=0\n";

    void SetUp() override {
        BatcherHarness::SetUp();
        renderer->batcher = batcher("default batcher");
        renderer->shaders = std::make_shared<pigment::DefaultShaders>();
        renderer->shaders->textured.shader = state_shader("textured");
        renderer->shaders->bitmapfont.shader = state_shader("bitmapfont");
        auto page = state_texture("page");
        page->width_actual = 64;
        page->height_actual = 32;
        renderer->font = pigment::BitmapFont::create(
            {.id = "fixture.fnt",
             .font_data = font_descriptor,
             .pages = std::vector<pigment::TexturePtr>{page}});
        kiln::Kiln::renderer = renderer;
        kiln::Kiln::utils = pigment::Services::utils;
    }

    // A texture of the given size that geometry only measures and compares.
    static pigment::TexturePtr sized(const std::string& id, int32_t w, int32_t h) {
        return pigment::Texture::create({.id = id, .width = w, .height = h});
    }

    static bool holds(const pigment::BatcherPtr& b, const pigment::geometry::GeometryPtr& g) {
        for (const auto& held : order(*b))
            if (held == g) return true;
        return false;
    }

    bool in_default_batcher(const pigment::geometry::GeometryPtr& g) const {
        return holds(renderer->batcher, g);
    }
};

}  // namespace cellarnix::test
