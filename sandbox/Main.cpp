/*
 * Runs the sandbox game on the engine's callbacks. config queues the shaders, font and texture
 * that load before ready, and ready builds the cell world, its screen quad, and the material,
 * brush and gravity buttons. Each update steps the world in pairs at a fixed simulation rate,
 * paints with the mouse between steps unless a button has taken the press, and then combines tilt
 * and manual turns into the world's gravity. Before each render, the screen quad shows the newest
 * buffer and rings mark the brush at the pointer. Keys, the wheel and the buttons change the
 * processor's currentMaterial, brushSize and orientation, which it reads on its next step or
 * stroke.
 */
#include "sandbox/Main.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Draw.h"
#include "engine/Engine.h"
#include "engine/KeyEvent.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "engine/Parcel.h"
#include "engine/Screen.h"
#include "engine/Sprite.h"
#include "engine/SpriteOptions.h"
#include "engine/Timer.h"
#include "platform/ProcessState.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/input/Keycodes.h"
#include "platform/text/Number.h"
#include "render/Camera.h"
#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/RenderTexture.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/common/Utils.h"
#include "render/geometry/CircleGeometry.h"
#include "render/geometry/RingGeometry.h"
#include "render/geometry/TextGeometry.h"
#include "render/geometry/TextGeometryOptions.h"
#include "render/geometry/CircleGeometryOptions.h"
#include "sandbox/Anchor.h"
#include "sandbox/Button.h"
#include "sandbox/Materials.h"
#include "sandbox/Preloaded.h"
#include "sandbox/VirelmProcessor.h"
#include "sandbox/utils/Accelerometer.h"

using kiln::Kiln;
using pigment::Color;
using pigment::Vector;

namespace {

constexpr int32_t GL_RGB = 0x1907;
// Caps the simulation time earned per update at 1/30 s. Each loop pass spends 2/90 s, so an update
// makes at most two passes (four steps): 1/30 becomes 1/90, then -1/90.
constexpr double creditCap = 1.0 / 30;
// Alpha of a button at rest; a selected or flashing button is drawn with alpha 1.
constexpr double idleAlpha = 0.5;
// How long a brush or rotate button stays lit after a press.
constexpr double flashTime = 0.1;

const char* const caption = "Cellarnix - a cross platform shader-powered sandbox";
const char* const address = "cellarnix.test";

using loom::systems::input::Keycodes;

// Maps a material id to the grey the palette shader reads by dividing by the highest id: SAND (4)
// gives 4/7 ≈ 0.571, FIRE (0) gives 0 and SMOLDER (7) gives 1.
double grey_of(int32_t material) {
    return static_cast<double>(material) / Materials::MAX;
}

// Returns the parcel list stored under extra["preload"]. If the slot is absent or holds another
// type, an empty list is put there first. The reference points into the config, so items pushed
// through it reach the engine's preload.
kiln::ParcelList& preload_lists(loom::types::StartupSettings& config) {
    auto& slot = config.extra["preload"];
    if (!std::any_cast<kiln::ParcelList>(&slot)) slot = kiln::Parcel::empty_list();
    return *std::any_cast<kiln::ParcelList>(&slot);
}

// A shader parcel that pairs the named fragment file with vertex id "default", under the id that
// is later passed to Preloaded::shader.
kiln::ParcelItem shader_item(const std::string& id, const std::string& frag) {
    return kiln::ParcelItem{.id = id, .options = {.frag_id = frag, .vert_id = "default"}};
}

// What the layout gives each sprite; everything else keeps the sprite's defaults.
struct Piece {
    std::string name;
    pigment::VectorPtr pos;
    pigment::VectorPtr size;
    double depth = 0;
    pigment::ColorPtr color = nullptr;
    std::shared_ptr<pigment::Texture> texture = nullptr;
    std::shared_ptr<pigment::Shader> shader = nullptr;
    kiln::EntityPtr parent = nullptr;
};

// Nests the piece's fields into the entity and visual levels of SpriteOptions and sets nothing
// else.
kiln::SpriteOptions sprite_options(const Piece& piece) {
    return {.visual = {.entity = {.name = piece.name, .pos = piece.pos, .parent = piece.parent},
                       .texture = piece.texture,
                       .shader = piece.shader,
                       .color = piece.color,
                       .depth = piece.depth,
                       .size = piece.size}};
}

// Lights a button for a moment; the timer holds the button only weakly.
void flash(const std::shared_ptr<Button>& button) {
    button->set_color(Color::create(0, 0, 0, 1));
    std::weak_ptr<Button> held = button;
    // Schedules the fade back to idleAlpha after flashTime. If the button is gone by then, the
    // lock fails and nothing happens.
    Kiln::timer->schedule(flashTime, [held] {
        if (auto lit = held.lock()) lit->set_color(Color::create(0, 0, 0, idleAlpha));
    });
}

// The gravity quarter-turn that a tilt reading points to, or `previous` without a reading.
int32_t tilt_orientation(double x, double y, int32_t previous) {
    // Exact zero on both axes counts as no reading. Otherwise the larger axis decides, and ties go
    // to x: (0.2, -0.5) gives 2, (0.5, 0.5) gives 1 and (-0.5, 0.1) gives 3.
    if (x == 0 && y == 0) return previous;
    if (std::abs(y) > std::abs(x)) return y > 0 ? 0 : 2;
    return x > 0 ? 1 : 3;
}

// Wraps SDL's swap-interval calls as a replaceable pair; set hands back SDL's status code.
Main::SwapInterval sdl_swap_interval() {
    return {[] { return SDL_GL_GetSwapInterval(); },
            [](int32_t interval) { return SDL_GL_SetSwapInterval(interval); }};
}

// On a process reset, puts SDL's pair back in place, so a replacement installed during one run
// does not outlive it.
const bool registered =
    (loom::ProcessState::on_reset([] { Main::swapInterval = sdl_swap_interval(); }), true);

}  // namespace

Main::SwapInterval Main::swapInterval = sdl_swap_interval();

// Appends to whatever lists the config already holds rather than replacing them, then asks for a
// fullscreen window. The shader ids match the Preloaded::shader lookups in ready and in
// VirelmProcessor.
std::shared_ptr<loom::types::StartupSettings> Main::config(
    std::shared_ptr<loom::types::StartupSettings> config) {
    auto& lists = preload_lists(*config);
    lists.shaders->push_back(shader_item("virelm", "assets/shaders/virelm.frag"));
    lists.shaders->push_back(shader_item("virelmpalette", "assets/shaders/virelmpalette.frag"));
    lists.shaders->push_back(shader_item("brush", "assets/shaders/brush.frag"));
    lists.fonts->push_back(kiln::ParcelItem{.id = "assets/defaultfont/default.fnt"});
    lists.textures->push_back(kiln::ParcelItem{.id = "assets/thiswayup.png"});
    config->window.fullscreen = true;
    config->window.title = "Cellarnix";
    return config;
}

void Main::ready() {
    auto& screen = *Kiln::screen;
    const double W = screen.width;
    const double H = screen.height;

    // The world has one cell per scaleFactor screen pixels. A 1920 by 1080 screen requests 640 by
    // 360 cells, which the processor then makes even.
    processor = VirelmProcessor::create(loom::text::to_int32(screen.w() / scaleFactor),
                                        loom::text::to_int32(screen.h() / scaleFactor));

    // Anchors at the top-right, bottom-left and bottom-right corners. Controls and captions
    // parented to them keep their offsets when the window changes size.
    auto topRight = Anchor::create(Vector::create(1, 0));
    auto bottomLeft = Anchor::create(Vector::create(0, 1));
    auto bottomRight = Anchor::create(Vector::create(1, 1));

    // A 1 by 1 white RGB texture; tinted sprites and palette rings draw with it.
    auto white = loom::api::buffers::Uint8Array::fromArray(std::vector<double>{255, 255, 255});
    whitePixel = pigment::Texture::create({.id = Kiln::utils->uniqueid(),
                                           .pixels = white,
                                           .width = 1,
                                           .height = 1,
                                           .format = GL_RGB});

    virelm = Preloaded::shader("virelm");
    virelmpalette = Preloaded::shader("virelmpalette");

    // Sized from the processor's even cell counts times scaleFactor, so it can be a few pixels
    // smaller than the screen until onwindowresized sets it to the screen's size.
    frontQuad = kiln::Sprite::create(sprite_options({.name = "frontQuad",
                                      .pos = screen.get_mid(),
                                      .size = Vector::create(processor->width * scaleFactor,
                                                             processor->height * scaleFactor),
                                      .depth = -1,
                                      .shader = virelmpalette}));

    // Layout taken from the screen height: P is the pitch between buttons, B the button side and S
    // the inner face. With H = 1080, P = 135, B = 121 and S = 108. T, the caption point size, is
    // W/35, about 54.9 for W = 1920.
    const double P = H * 0.125;
    const double B = std::floor(P * 0.9);
    const double S = std::floor(P * 0.8);
    const double T = W / 35;

    // Shared by every material action: the one opaque button is the selected material's.
    auto materialButtons = std::make_shared<std::vector<std::weak_ptr<Button>>>();
    // Starts at 1, so materials 1 to 7 get buttons and FIRE (0) can only be chosen from the
    // keyboard. Button i sits at y = B/2 + 10 + (i - 1)·P; for i = 7 with H = 1080 that is 60.5 +
    // 6·135 = 870.5.
    for (int32_t i = 1; i < Materials::NUM_MATERIALS; ++i) {
        const std::string name = "button" + std::to_string(i);
        // The world is held weakly, as are the buttons in the lambda, so an action keeps neither
        // the world nor any button alive.
        std::weak_ptr<VirelmProcessor> world = processor;
        auto button = Button::create(
            sprite_options({.name = name,
             .pos = Vector::create(B / 2 + 10, B / 2 + 10 + (i - 1) * P),
             .size = Vector::create(B, B),
             .depth = 5,
             .color = Color::create(0, 0, 0, i == processor->currentMaterial ? 1 : idleAlpha),
             .texture = whitePixel}),
            nullptr);
        std::weak_ptr<Button> self = button;
        button->action = [world, materialButtons, self, i](const kiln::MouseEvent& event) {
            // Only button 1 selects a material; other buttons still set anyButtonPressed in
            // Button::onmousedown.
            if (event.button != 1) return;
            if (auto w = world.lock()) w->currentMaterial = i;
            // Dims every material button, then lights the pressed one.
            for (const auto& each : *materialButtons) {
                if (auto other = each.lock()) other->set_color(Color::create(0, 0, 0, idleAlpha));
            }
            if (auto pressed = self.lock()) pressed->set_color(Color::create(0, 0, 0, 1));
        };
        // The swatch is a child placed at (B/2, B/2) in the button's space. It is drawn in the
        // material's grey through the palette shader, so it shows that material's colour.
        kiln::Sprite::create(sprite_options({.name = "buttoncolor" + std::to_string(i),
                              .pos = Vector::create(B / 2, B / 2),
                              .size = Vector::create(S, S),
                              .depth = 5.1,
                              .color = Color::create(grey_of(i), grey_of(i), grey_of(i), 1),
                              .texture = whitePixel,
                              .shader = virelmpalette,
                              .parent = button}));
        materialButtons->push_back(button);
    }

    // j = 0 builds the bigger-brush button and j = 1 the smaller one one pitch below it. Both hang
    // left of the top-right anchor at x = -B/2 - 10.
    for (int j = 0; j < 2; ++j) {
        const bool bigger = j == 0;
        const std::string name = bigger ? "biggerBrushButton" : "smallerBrushButton";
        auto button = Button::create(sprite_options({.name = name,
                                      .pos = Vector::create(-B / 2 - 10, B / 2 + 10 + j * P),
                                      .size = Vector::create(B, B),
                                      .depth = 5,
                                      .color = Color::create(0, 0, 0, idleAlpha),
                                      .parent = topRight}),
                                     nullptr);
        std::weak_ptr<Button> self = button;
        // Captures this, so the action relies on the game outliving the button.
        button->action = [this, self, bigger](const kiln::MouseEvent& event) {
            if (event.button != 1) return;
            if (bigger) {
                increaseBrushSize();
            } else {
                decreaseBrushSize();
            }
            if (auto pressed = self.lock()) flash(pressed);
        };
        kiln::Sprite::create(sprite_options({.name = name + "Front",
                              .pos = Vector::create(B / 2, B / 2),
                              .size = Vector::create(S, S),
                              .depth = 5.1,
                              .color = Color::create(1, 1, 1, 1),
                              .parent = button}));
        // The icon's radius tells the two buttons apart: 0.35·B against 0.2·B, about 42 and 24
        // pixels for B = 121.
        const double radius = B * (bigger ? 0.35 : 0.2);
        auto icon = Kiln::draw->circle(
            {.geometry = {.color = Color::create(0.2, 0.2, 0.2, 1), .depth = 5.2},
             .x = B / 2,
             .y = B / 2,
             .rx = radius,
             .ry = radius});
        // Parented to the button, so the icon follows it and its anchor.
        icon->transform->set_parent(button->get_transform());
    }

    // Third in the right column, at 2·P below the column's first row. It is kept as a member
    // because update turns it with gravity.
    rotateGravityButton = Button::create(sprite_options({.name = "rotateGravityButton",
                                          .pos = Vector::create(-B / 2 - 10, B / 2 + 10 + 2 * P),
                                          .size = Vector::create(B, B),
                                          .depth = 5,
                                          .color = Color::create(0, 0, 0, idleAlpha),
                                          .parent = topRight}),
                                         nullptr);
    std::weak_ptr<Button> rotate = rotateGravityButton;
    rotateGravityButton->action = [this, rotate](const kiln::MouseEvent& event) {
        if (event.button != 1) return;
        // Cycles through 0, 1, 2 and 3; 3 + 1 = 4 wraps back to 0.
        virualOrientation += 1;
        if (virualOrientation > 3) virualOrientation -= 4;
        if (auto pressed = rotate.lock()) flash(pressed);
    };
    kiln::Sprite::create(sprite_options({.name = "rotateGravityButtonFront",
                          .pos = Vector::create(B / 2, B / 2),
                          .size = Vector::create(S, S),
                          .depth = 5.1,
                          .texture = Preloaded::texture("assets/thiswayup.png"),
                          .parent = rotateGravityButton}));

    Kiln::renderer->font = Preloaded::font("assets/defaultfont/default.fnt");

    // Places a caption at height -4T/3 from its anchor, above the bottom edge. The left caption
    // uses align 0 and x = T/3; the right one uses align 1 and x = -T/3.
    auto captionAt = [T](double x, int32_t align, const char* text) {
        auto options = std::make_shared<pigment::geometry::TextGeometryOptions>();
        options->geometry.pos = Vector::create(x, -4 * T / 3);
        options->geometry.depth = 9;
        options->geometry.color = Color::create(0, 0, 0, 1);
        options->point_size = T;
        options->align = align;
        options->text = text;
        return Kiln::draw->text(options);
    };
    captionAt(T / 3, 0, caption)->transform->set_parent(bottomLeft->get_transform());
    captionAt(-T / 3, 1, address)->transform->set_parent(bottomRight->get_transform());

    Kiln::renderer->clear_color = Color::create(1, 1, 1, 1);
    // Turns vertical sync on through the replaceable pair. The system pointer is hidden because
    // onprerender draws the brush rings at the cursor.
    swapInterval.set(1);
    SDL_ShowCursor(0);
    Kiln::set_update_rate(1.0 / 60);
}

void Main::update(double /*dt*/) {
    // Stepping follows the engine's simulation delta rather than the dt argument.
    const double elapsed = Kiln::sim_delta();
    loom::api::Debug::trace(loom::text::number(elapsed), {"Main", 240, "Main", "update"});

    if (!paused) {
        // Credit earns elapsed time up to creditCap, and each pass spends two stepTime steps. At
        // 60 updates a second, 1/60 gives one pass and leaves -1/180; the next update leaves 1/90
        // before its pass and -1/90 after; then 1/180 and -1/60; then about 0 and no pass. Four
        // updates run six steps, which is 90 a second.
        timeCredit = std::min(timeCredit + elapsed, creditCap);
        while (timeCredit > 0) {
            // A brush stroke goes into the front buffer after each step, so the next step
            // processes it. The stroke is skipped while a press belongs to the buttons.
            processor->process(virelm);
            if (!Button::anyButtonPressed) processor->drawbrush();
            processor->process(virelm);
            if (!Button::anyButtonPressed) processor->drawbrush();
            timeCredit -= 2 * stepTime;
        }
    }

    // A reading of exactly zero keeps the last tilt orientation.
    physicalOrientation =
        tilt_orientation(utils::Accelerometer::x, utils::Accelerometer::y, physicalOrientation);
    // Sums the tilt and manual turns and wraps once; 3 + 3 = 6 becomes 2. Both parts lie in 0..3,
    // so one subtraction is enough.
    int32_t orientation = virualOrientation + physicalOrientation;
    if (orientation > 3) orientation -= 4;
    processor->orientation = orientation;
    // Turns the button by -90 degrees per quarter turn of gravity.
    rotateGravityButton->set_rotation_z(orientation * -90.0);
}

void Main::onprerender() {
    // Shows the buffer that the last step or stroke left in front.
    frontQuad->set_texture(processor->getCurrentTexture());

    const auto& screen = *Kiln::screen;
    // Brush radius in screen pixels is cells times pixels per cell on each axis. For example,
    // brushSize 7 with 1920 pixels over 640 cells gives 21.
    const double rx = processor->brushSize * screen.width / processor->width;
    const double ry = processor->brushSize * screen.height / processor->height;
    auto cursor = [] { return Kiln::screen->cursor->get_pos(); };

    // Draws one immediate ring at the pointer; the rx and ry parameters here shadow the outer
    // radii.
    auto ring = [&](double rx, double ry, double depth, double grey, bool palette) {
        // The pointer is read afresh for every ring.
        auto at = cursor();
        pigment::geometry::CircleGeometryOptions options{
            .geometry = {.color = Color::create(grey, grey, grey, 1),
                         .immediate = true,
                         .depth = depth},
            .x = at->x(),
            .y = at->y(),
            .rx = rx,
            .ry = ry};
        if (palette) {
            options.geometry.texture = whitePixel;
            options.geometry.shader = virelmpalette;
        }
        Kiln::draw->ring(options);
    };
    // Draws a black ring at the brush radius and a 2-pixel black ring at the pointer. Four rings 1
    // to 4 pixels inside the first one follow, in the selected material's grey through the palette
    // shader, so the brush shows that material's colour.
    ring(rx, ry, 10.2, 0, false);
    ring(2, 2, 10, 0, false);
    const double g = grey_of(processor->currentMaterial);
    for (int i = 1; i <= 4; ++i) ring(rx - i, ry - i, 10.1, g, true);
}

void Main::onwindowresized(const loom::types::WindowEvent& event) {
    // A missing width or height becomes 0.
    Kiln::camera->set_viewport(
        pigment::Rectangle::create(0, 0, event.x.value_or(0), event.y.value_or(0)));
    const auto& screen = *Kiln::screen;
    // From here on, the quad covers the whole screen, while the world keeps the cell count it was
    // created with.
    frontQuad->set_size(Vector::create(screen.w(), screen.h()));
    frontQuad->set_pos(screen.get_mid());
}

void Main::onkeyup(const kiln::KeyEvent& event) {
    const int32_t code = event.keycode;
    // Codes 48 to 55 select materials 0 to 7 by subtracting 48; 52, for example, selects SAND (4).
    if (code >= 48 && code <= 55) {
        processor->currentMaterial = code - 48;
        return;
    }
    switch (code) {
        case 27: Kiln::shutdown(); break;
        case 44:
        case 45: decreaseBrushSize(); break;
        case 46:
        case 61: increaseBrushSize(); break;
        // Pausing stops stepping and painting in update; tilt, rings and the screen quad still
        // update.
        case 112: paused = !paused; break;
        // The scan-code keys set the manual turn directly to one of the four quarter turns.
        case Keycodes::from_scan(82): virualOrientation = 0; break;
        case Keycodes::from_scan(79): virualOrientation = 3; break;
        case Keycodes::from_scan(81): virualOrientation = 2; break;
        case Keycodes::from_scan(80): virualOrientation = 1; break;
        // Flips the swap interval between 0 and 1. Any nonzero reading counts as on and switches
        // to 0.
        case 118: swapInterval.set(swapInterval.get() == 0 ? 1 : 0); break;
        default: break;
    }
}

void Main::onmousewheel(const kiln::MouseEvent& event) {
    // A zero y, such as a purely sideways scroll, changes nothing.
    if (event.y > 0) {
        increaseBrushSize();
    } else if (event.y < 0) {
        decreaseBrushSize();
    }
}

// Grows by half only while the size is below half the screen diagonal, so it can overshoot once.
// For 1920 by 1080 the limit is about 1101, so 1000 grows to 1500 and then stops.
void Main::increaseBrushSize() {
    const double diagonal = Kiln::screen->get_size()->get_length();
    if (diagonal * 0.5 > processor->brushSize) processor->brushSize *= 1.5;
}

void Main::decreaseBrushSize() {
    // Shrinks by a factor of 1.5 only while above 0.5. From 7 it goes to 4.67, 3.11, 2.07, 1.38,
    // 0.92, 0.61 and 0.41, then stays.
    if (processor->brushSize > 0.5) processor->brushSize /= 1.5;
}
