/*
 * Keeps the cell world in two equal render textures and advances it by drawing one through a world
 * shader into the other. process binds the front buffer to a full-screen quad and feeds the shader
 * the size, step parity, orientation and a freshly rotated noise lookup. It then renders into the
 * rear buffer and swaps, so the newest state is in front. drawbrush stamps a circle of the chosen
 * grey into the front buffer at the mouse's cell. Both draw through their own batcher with one
 * shared camera over the grid, and both reset the renderer's target afterwards.
 */
#include "sandbox/VirelmProcessor.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/Input.h"
#include "engine/Kiln.h"
#include "engine/Screen.h"
#include "utilities/Random.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/text/Number.h"
#include "render/Batcher.h"
#include "render/Camera.h"
#include "render/Color.h"
#include "render/Matrix.h"
#include "render/Rectangle.h"
#include "render/RenderTexture.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/Vector.h"
#include "render/common/Utils.h"
#include "render/geometry/CircleGeometry.h"
#include "render/geometry/QuadGeometry.h"
#include "sandbox/Materials.h"
#include "sandbox/Preloaded.h"

namespace {

constexpr int32_t GL_RGB = 0x1907;
constexpr int32_t GL_NEAREST = 0x2600;
constexpr int32_t NOISE_SIZE = 256;

void trace(const std::string& message, int line) {
    loom::api::Debug::trace(message, {"VirelmProcessor", line, "VirelmProcessor", "new"});
}

std::string pair(int32_t a, int32_t b) {
    return std::to_string(a) + ", " + std::to_string(b);
}

}  // namespace

std::shared_ptr<VirelmProcessor> VirelmProcessor::create(int32_t width, int32_t height) {
    std::shared_ptr<VirelmProcessor> made(new VirelmProcessor());
    made->construct(width, height);
    return made;
}

void VirelmProcessor::construct(int32_t requested_width, int32_t requested_height) {
    using kiln::Kiln;
    // Defaults are a radius of 7 cells and AIR selected. evenFrame starts true, so the first
    // process turns it false.
    brushSize = 7;
    currentMaterial = Materials::AIR;
    orientation = 0;
    frame = 0;
    evenFrame = true;

    const int32_t w = loom::text::to_int32(requested_width * 0.5) * 2;
    const int32_t h = loom::text::to_int32(requested_height * 0.5) * 2;

    batcher = pigment::Batcher::create(Kiln::renderer.get());
    brushBatcher = pigment::Batcher::create(Kiln::renderer.get());

    // One camera whose viewport is the cell grid serves both batchers, so quad and brush
    // coordinates are in cells.
    pigment::CameraOptions view{.viewport = pigment::Rectangle::create(0, 0, w, h)};
    auto camera = pigment::Camera::create(view);
    brushBatcher->view = camera;
    batcher->view = camera;

    // The quad covers the grid and is the only thing in batcher, so drawing that batcher draws
    // just the quad.
    fullscreenQuad = Kiln::draw->box(
        {.geometry = {.batcher = batcher}, .x = 0, .y = 0, .w = w, .h = h, .flipy = true});

    brushShader = Preloaded::shader("brush");
    // A 16-step circle of radius 1 in brushBatcher; drawbrush scales it by brushSize, which makes
    // brushSize a radius in cells.
    brush = Kiln::draw->circle(
        {.geometry = {.shader = brushShader, .batcher = brushBatcher},
         .x = 0,
         .y = 0,
         .r = 1,
         .steps = 16});

    // Both buffers start cleared to air.
    frontBuffer = createBuffer(w, h);
    rearBuffer = createBuffer(w, h);

    // Traces the requested size beside the buffer's reported and actual sizes; the actual size
    // feeds the shader's size uniform.
    trace("Intended size: " + pair(w, h), __LINE__);
    trace("Supposed size: " + pair(frontBuffer->width, frontBuffer->height), __LINE__);
    trace("Actual size: " + pair(frontBuffer->width_actual, frontBuffer->height_actual), __LINE__);

    width = w;
    height = h;

    const std::string noise_id = Kiln::utils->uniqueid();
    // Random RGB noise: each byte is the floor of a random float between 0 and 256. The texture
    // uses nearest filtering.
    std::vector<double> bytes(NOISE_SIZE * NOISE_SIZE * 3);
    for (auto& byte : bytes) byte = std::floor(Kiln::utils->random->float_(0, 256));
    noiseTexture = pigment::Texture::create({.id = noise_id,
                                             .pixels = loom::api::buffers::Uint8Array::fromArray(bytes),
                                             .width = NOISE_SIZE,
                                             .height = NOISE_SIZE,
                                             .format = GL_RGB,
                                             .filter_min = GL_NEAREST,
                                             .filter_mag = GL_NEAREST});
}

std::shared_ptr<pigment::RenderTexture> VirelmProcessor::createBuffer(int32_t w, int32_t h) {
    using kiln::Kiln;
    auto target = pigment::RenderTexture::create({.id = Kiln::utils->uniqueid(),
                                                  .width = w,
                                                  .height = h,
                                                  .format = GL_RGB,
                                                  .filter_min = GL_NEAREST,
                                                  .filter_mag = GL_NEAREST});
    // The air grey is AIR/NUM_MATERIALS = 2/8 = 0.25, the same value the right mouse button erases
    // with.
    const double air = static_cast<double>(Materials::AIR) / Materials::NUM_MATERIALS;
    // The clear goes to the new target, and the target is then reset.
    Kiln::renderer->set_target(target);
    Kiln::renderer->clear(pigment::Color::create(air, air, air, 1));
    Kiln::renderer->set_target(nullptr);
    return target;
}

void VirelmProcessor::swapBuffers() {
    std::swap(frontBuffer, rearBuffer);
}

void VirelmProcessor::process(const std::shared_ptr<pigment::Shader>& shader) {
    using kiln::Kiln;
    // Each step advances frame and flips evenFrame, so the two steps Main runs per pass see
    // opposite parities.
    frame += 1;
    evenFrame = !evenFrame;

    shader->set_vector2("size", pigment::Vector::create(frontBuffer->width_actual,
                                                        frontBuffer->height_actual));
    shader->set_int("evenframe", evenFrame ? 1 : 0);
    shader->set_int("orientation", orientation);
    noiseTexture->slot = 1;
    shader->set_texture("noisetex", noiseTexture);

    auto& random = *Kiln::utils->random;
    // Takes three random draws. r1 and r2 offset the noise lookup within the texture, and r3 picks
    // an angle from 0 to 360 degrees, which is converted to radians.
    const double r1 = random.get();
    const double r2 = random.get();
    const double r3 = random.get();
    const double tx = r1 * noiseTexture->width;
    const double ty = r2 * noiseTexture->height;
    const double a = r3 * 360 * 0.017453292519943278;
    // A rotation by a, scaled by √2, plus the offset. For example, r3 = 0.25 gives a = π/2, c ≈ 0
    // and s ≈ 1.414, so noise is read turned a quarter from a random origin (tx, ty).
    const double k = 1.41421356237;
    const double c = k * std::cos(a);
    const double s = k * std::sin(a);
    shader->set_matrix4("noisemat", pigment::Matrix::create(c, s, 0, tx,  //
                                                            -s, c, 0, ty,  //
                                                            0, 0, 1, 0,    //
                                                            0, 0, 0, 1));
    shader->set_vector2("noisesize",
                        pigment::Vector::create(noiseTexture->width, noiseTexture->height));

    // The quad samples the current front buffer and its output lands in the rear; the swap then
    // makes that output the front.
    fullscreenQuad->set_texture(frontBuffer);
    fullscreenQuad->set_shader(shader);

    Kiln::renderer->set_target(rearBuffer);
    batcher->draw();
    Kiln::renderer->set_target(nullptr);
    swapBuffers();
}

void VirelmProcessor::drawbrush() {
    using kiln::Kiln;
    // Button 1 paints the current material and button 3 erases with air. When both are down,
    // button 1 wins.
    const bool left = Kiln::input->mousedown(1);
    if (!left && !Kiln::input->mousedown(3)) return;

    // The mouse maps to cells through the screen's size; without a size there is no cell under
    // it, so the stroke is skipped.
    const auto screen = Kiln::screen->get_size();
    if (screen->x() == 0 || screen->y() == 0) return;

    // The brush shader gets the same orientation and parity as the last step.
    brushShader->set_int("orientation", orientation);
    brushShader->set_int("evenframe", evenFrame ? 1 : 0);

    auto p = pigment::Vector::create(width, height);
    // Maps the pointer to a cell: (width, height) times the cursor position, divided by the screen
    // size. A cursor at (960, 540) on a 1920 by 1080 screen with 640 by 360 cells gives (320,
    // 180), and y is then flipped to height - y = 180.
    p->multiply(Kiln::screen->cursor->get_pos()).divide(screen);

    brush->transform->set_pos(pigment::Vector::create(p->x(), height - p->y(), 0));
    brush->transform->set_scale(pigment::Vector::create(brushSize, brushSize, 1));

    // Painting divides by NUM_MATERIALS - 1, like grey_of in Main, so SAND gives 4/7 ≈ 0.571.
    // Erasing writes 2/8 = 0.25.
    const double grey =
        left ? static_cast<double>(currentMaterial) / (Materials::NUM_MATERIALS - 1)
             : static_cast<double>(Materials::AIR) / Materials::NUM_MATERIALS;
    brush->set_color(pigment::Color::create(grey, grey, grey, 1));

    // Stamps straight into the front buffer, so the next process takes the stroke as input.
    Kiln::renderer->set_target(frontBuffer);
    brushBatcher->draw();
    Kiln::renderer->set_target(nullptr);
}

std::shared_ptr<pigment::RenderTexture> VirelmProcessor::getCurrentTexture() {
    return frontBuffer;
}

// The buffer the last process read from.
std::shared_ptr<pigment::RenderTexture> VirelmProcessor::getPreviousTexture() {
    return rearBuffer;
}
