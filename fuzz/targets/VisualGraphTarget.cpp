// The visual side of the object graph on a live renderer: sprites, texts, nine-slices, quad
// packs, free geometry, cameras and batchers, driven by a script of actions read from the input.
// Listeners sit wherever game code can reach (size vectors, vertex positions, geometry
// transforms, text layout events, entity hooks, batcher draw events) and each takes its next
// action from the input too, so a callee may end whatever called it. After every frame the
// target checks what a game relies on and aborts when it does not hold.
#include <GL/glew.h>
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Entity.h"
#include "engine/Kiln.h"
#include "engine/NineSlice.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/SizeMode.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Visual.h"
#include "fuzz/targets/Input.h"
#include "fuzz/targets/Targets.h"
#include "platform/Thrown.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/sdl/Glue.h"
#include "platform/sdl/Video.h"
#include "platform/types/StartupSettings.h"
#include "render/Batcher.h"
#include "render/BatcherOptions.h"
#include "render/BitmapFont.h"
#include "render/Camera.h"
#include "render/Color.h"
#include "render/DefaultShaders.h"
#include "render/Matrix.h"
#include "render/Quaternion.h"
#include "render/Rectangle.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/common/Utils.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/QuadGeometry.h"
#include "render/geometry/QuadPackGeometry.h"
#include "render/geometry/TextGeometry.h"
#include "render/geometry/Vertex.h"
#include "render/opengl/GLCalls.h"
#include "tests/support/DefaultFontPage.h"
#include "utilities/tween/TickSource.h"

namespace cellarnix::fuzz {

namespace {

using kiln::Entity;
using kiln::EntityPtr;
using pigment::Batcher;
using pigment::BatcherPtr;
using pigment::Color;
using pigment::Rectangle;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::geometry::Geometry;
using pigment::geometry::GeometryPtr;
using pigment::geometry::QuadPackGeometry;
using pigment::geometry::QuadPackGeometryPtr;

constexpr int screen_size = 64;
// Every input does at most this many actions, listeners' included, and listeners act at most
// this deep inside one another.
constexpr int action_budget = 400;
constexpr int max_depth = 4;
constexpr size_t pool_size = 8;

// The GL context: one per process, on a hidden window, as the runtime makes it.
void gl_error(const std::string& message) {
    std::fprintf(stderr, "fuzz check failed: GL error: %s\n", message.c_str());
    std::abort();
}

void open_context() {
    static const bool opened = [] {
        // The driver stays mapped, so what it keeps for the process is still in a module when
        // the leak checker runs.
        for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                   "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
            if (dlopen(driver, RTLD_NOW | RTLD_NODELETE)) break;
        }
        if (auto reason = loom::sdl::start_shown_video()) {
            std::fprintf(stderr, "visual_graph: no display: %s\n", reason->c_str());
            return false;
        }
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_Window* window =
            SDL_CreateWindow("visual_graph", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             screen_size, screen_size, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context || SDL_GL_MakeCurrent(window, context) != 0 || loom::sdl::load_gl() != 0) {
            std::fprintf(stderr, "visual_graph: no GL context: %s\n", SDL_GetError());
            return false;
        }
        loom::sdl::keep_gl_drivers_loaded();
        while (glGetError() != GL_NO_ERROR) {
        }
        return true;
    }();
    check(opened, "a GL context opens (is DISPLAY set?)");
}

// Numbers from the input, the values that break arithmetic and GL first among them.
double edge_number(Input& in) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    static const double edges[] = {0,    -1,   nan,  inf,  -inf, 1e30, -1e30, 2147483647.0,
                                   -2147483648.0, 1,    0.5,  2,    8,     16,
                                   32,   64,   100,  45,   90,   -90,  360,   1e6};
    constexpr size_t count = sizeof edges / sizeof edges[0];
    uint8_t pick = in.byte();
    if (pick < 128) return edges[pick % count];
    return static_cast<int8_t>(in.byte()) * ((pick & 1) ? 1.0 : 0.25);
}

// A number a game would hand over in earnest: nothing drawn from it should turn non-finite.
bool tame(double v) {
    return std::isfinite(v) && std::fabs(v) <= 1e6;
}

// What each engine object the target made keeps for the checks: which of its setters were last
// handed a value that was not tame (so its world matrix may rightly be non-finite), and which
// of its hooks act.
enum Slot : uint8_t { slot_pos = 1, slot_rotation = 2, slot_scale = 4, slot_origin = 8,
                      slot_size = 16, slot_other = 32 };

// The renderer as the engine makes it, except that its default programs and font are made
// once per process: the software rasterizer compiles a program at its first draw, which would
// cost most of every input's time. They hold no renderer of their own.
class Renderer : public pigment::Renderer {
public:
    using pigment::Renderer::Renderer;

    void create_default_shaders() override {
        static std::shared_ptr<pigment::DefaultShaders> kept;
        if (!kept) {
            pigment::Renderer::create_default_shaders();
            kept = shaders;
        }
        shaders = kept;
    }

    void create_default_font() override {
        static std::shared_ptr<pigment::BitmapFont> kept;
        if (!kept) {
            pigment::Renderer::create_default_font();
            kept = font;
        }
        font = kept;
    }
};

class World;

struct Tracked {
    World* world = nullptr;
    int32_t id = -1;
    uint8_t wild = 0;
    // Bit k set: hook k acts.
    uint32_t hooks = 0;
    bool armed = false;
    // The other setters share one mark: a tame value for one of them says nothing of what
    // another was given, so that mark is only ever set.
    void mark(Slot slot, bool is_tame) {
        if (is_tame && slot != slot_other) wild &= static_cast<uint8_t>(~slot);
        else if (!is_tame) wild |= slot;
    }
};

enum HookKind : uint32_t { hook_pos, hook_rotation, hook_scale, hook_origin, hook_parent,
                           hook_destroy, hook_count };

void run_hook(Tracked& tracked, const std::weak_ptr<Entity>& self, HookKind kind);

// An engine object whose transform hooks and destroy hook may act.
template <class Base>
class Hooked : public Base, public Tracked {
public:
    using Base::Base;
    void set_pos_from_transform(const VectorPtr& pos) override {
        Base::set_pos_from_transform(pos);
        run_hook(*this, this->weak_from_this(), hook_pos);
    }
    void set_rotation_from_transform(const pigment::QuaternionPtr& rotation) override {
        Base::set_rotation_from_transform(rotation);
        run_hook(*this, this->weak_from_this(), hook_rotation);
    }
    void set_scale_from_transform(const VectorPtr& scale) override {
        Base::set_scale_from_transform(scale);
        run_hook(*this, this->weak_from_this(), hook_scale);
    }
    void set_origin_from_transform(const VectorPtr& origin) override {
        Base::set_origin_from_transform(origin);
        run_hook(*this, this->weak_from_this(), hook_origin);
    }
    void set_parent_from_transform(const pigment::TransformPtr& parent) override {
        Base::set_parent_from_transform(parent);
        run_hook(*this, this->weak_from_this(), hook_parent);
    }
    void ondestroy() override {
        Base::ondestroy();
        run_hook(*this, this->weak_from_this(), hook_destroy);
    }

    template <class Options>
    static std::shared_ptr<Hooked> make(Options& options) {
        std::shared_ptr<Hooked> made(new Hooked());
        made->construct(options);
        return made;
    }
};

using HookedEntity = Hooked<Entity>;
using HookedSprite = Hooked<kiln::Sprite>;
using HookedText = Hooked<kiln::Text>;
using HookedNineSlice = Hooked<kiln::NineSlice>;

Tracked* tracked(Entity* e) {
    return dynamic_cast<Tracked*>(e);
}

// Whatever a listener sits on, so that its action may end exactly that.
struct Owner {
    EntityPtr entity = nullptr;
    GeometryPtr geometry = nullptr;
    BatcherPtr batcher = nullptr;
};

class World {
public:
    explicit World(Input& in) : in_(in) {
        pigment::Services::utils = std::make_shared<kiln::utils::Utils>();
        kiln::Kiln::utils = pigment::Services::utils;
        kiln::Kiln::resources = std::make_shared<kiln::Resources>();
        pigment::Services::resources = kiln::Kiln::resources;
        kiln::Kiln::screen = std::make_shared<kiln::Screen>();
        kiln::Kiln::screen->width = screen_size;
        kiln::Kiln::screen->height = screen_size;
        pigment::Services::screen = kiln::Kiln::screen;
        config_ = std::make_shared<loom::types::StartupSettings>();
        static const auto font_page = cellarnix::test::default_font_page();
        renderer_ = std::make_shared<Renderer>(pigment::RendererCore{config_, [] {}}, font_page);
        renderer_->construct();
        pigment::Services::renderer = renderer_;
        renderer_->init();
        kiln::Kiln::renderer = renderer_;
        // The tween clock steps with the target's frames.
        kiln::tween::TickSource::set(
            {[this](std::function<void()> tick) { ticks_.push_back(std::move(tick)); },
             [] { return 1.0 / 30; }});
        textures_.push_back(texture("two", 2));
        textures_.push_back(texture("four", 4));
        batchers_.push_back(renderer_->batcher);
    }

    ~World() {
        // Nothing acts any more; the GL names the input made are given back, since the
        // context lives on.
        ending_ = true;
        for (auto& e : entities_) {
            if (e && !e->ending()) attempt([&] { e->destroy(); });
        }
        for (auto& g : geometries_) {
            if (g && !g->dropped) g->drop();
        }
        for (auto& b : all_batchers_) {
            if (auto held = b.lock(); held && held->geometry) held->destroy();
        }
        for (auto& b : batchers_) {
            if (b && b->geometry) b->destroy();
        }
        for (auto& t : textures_) attempt([&] { t->destroy(); });
        kiln::tween::TickSource::set({});
        // Everything the input made goes while the listeners can still see that it ended.
        entities_.clear();
        destroyed_.clear();
        geometries_.clear();
        batchers_.clear();
        camera_ = nullptr;
        ticks_.clear();
        kiln::Kiln::renderer = nullptr;
        pigment::Services::renderer = nullptr;
        renderer_ = nullptr;
    }

    void run() {
        while (!in_.empty() && budget_ > 0) {
            act(0, {});
        }
        frame();
    }

    // One action read from the input; `depth` counts the listeners it runs inside.
    void act(int depth, const Owner& owner) {
        if (budget_ <= 0 || ending_) return;
        --budget_;
        const uint8_t op = in_.byte();
        // CELLARNIX_FUZZ_TRACE set: each action's number, indented by depth, to read an input.
        static const bool trace = std::getenv("CELLARNIX_FUZZ_TRACE") != nullptr;
        if (trace) std::fprintf(stderr, "%*saction %d\n", depth * 2, "", op % 32);
        attempt([&] { dispatch(op, depth, owner); });
    }

    void hook(Tracked& t, const EntityPtr& self, HookKind kind) {
        if (!t.armed || ending_ || !(t.hooks & (1u << kind)) || depth_ >= max_depth) return;
        Owner owner{.entity = self};
        listen_call(owner);
    }

private:
    template <class Fn>
    static void attempt(Fn&& fn) {
        // A setter may refuse a value with one of the system's errors; game code that gets one
        // carries on. Anything else escaping is a fault.
        try {
            fn();
        } catch (const loom::Thrown&) {
        }
    }

    // A listener's body: the next action, one level deeper.
    void listen_call(const Owner& owner) {
        if (ending_ || checking_ || depth_ >= max_depth) return;
        ++depth_;
        act(depth_, owner);
        --depth_;
    }

    // A small texture of one colour per texel.
    pigment::TexturePtr texture(const std::string& id, int32_t side) {
        auto pixels = loom::api::buffers::Uint8Array::create(side * side * 4);
        for (int32_t i = 0; i < side * side * 4; ++i)
            pixels->data()[i] = static_cast<uint8_t>(i * 37);
        return pigment::Texture::create(pigment::TextureOptions{
            .id = id, .pixels = pixels, .width = side, .height = side});
    }

    template <class T>
    static std::shared_ptr<T> pick(std::vector<std::shared_ptr<T>>& pool, uint8_t index) {
        if (pool.empty()) return nullptr;
        return pool[index % pool.size()];
    }

    template <class T>
    static void keep(std::vector<std::shared_ptr<T>>& pool, std::shared_ptr<T> item, uint8_t at) {
        if (pool.size() < pool_size) pool.push_back(std::move(item));
        else pool[at % pool_size] = std::move(item);
    }

    EntityPtr entity() {
        auto e = pick(entities_, in_.byte());
        return e && !e->ending() ? e : nullptr;
    }
    kiln::VisualPtr visual() { return std::dynamic_pointer_cast<kiln::Visual>(entity()); }
    BatcherPtr batcher() {
        auto b = pick(batchers_, in_.byte());
        return b && b->geometry ? b : nullptr;
    }
    GeometryPtr geometry() {
        // Free geometry, or the geometry of a visual.
        uint8_t which = in_.byte();
        GeometryPtr g;
        if (which & 1) {
            g = pick(geometries_, which >> 1);
        } else if (auto v = std::dynamic_pointer_cast<kiln::Visual>(pick(entities_, which >> 1))) {
            g = v->geometry;
        }
        return g && !g->dropped ? g : nullptr;
    }
    pigment::TexturePtr texture_choice() {
        uint8_t which = in_.byte() % 4;
        if (which == 3) return nullptr;
        if (which == 2) return renderer_->font && !renderer_->font->pages.empty()
                                   ? renderer_->font->pages.begin()->second : nullptr;
        return textures_[which];
    }
    std::shared_ptr<pigment::Shader> shader_choice() {
        switch (in_.byte() % 4) {
            case 0: return renderer_->shaders->plain.shader;
            case 1: return renderer_->shaders->textured.shader;
            case 2: return renderer_->shaders->bitmapfont.shader;
            default: return nullptr;
        }
    }
    double number(Tracked* t, Slot slot) {
        double v = edge_number(in_);
        if (t) t->mark(slot, tame(v));
        return v;
    }
    pigment::ColorPtr color() {
        return Color::create(in_.byte() / 255.0, in_.byte() / 255.0, in_.byte() / 255.0,
                             in_.byte() / 255.0);
    }
    pigment::RectanglePtr rectangle(Tracked* t, Slot slot) {
        double x = number(t, slot);
        bool all = tame(x);
        double y = number(nullptr, slot), w = number(nullptr, slot), h = number(nullptr, slot);
        all = all && tame(y) && tame(w) && tame(h);
        if (t) t->mark(slot, all);
        return Rectangle::create(x, y, w, h);
    }

    template <class T>
    std::shared_ptr<T> track(std::shared_ptr<T> made) {
        made->world = this;
        made->id = next_id_++;
        keep(entities_, std::static_pointer_cast<Entity>(made), in_.byte());
        made->armed = true;
        return made;
    }

    kiln::VisualOptions visual_options() {
        kiln::VisualOptions options;
        options.entity.no_scene = true;
        uint8_t flags = in_.byte();
        if (flags & 1) options.texture = texture_choice();
        if (flags & 2) options.size = Vector::create(edge_number(in_), edge_number(in_));
        if (flags & 4) options.entity.pos = Vector::create(edge_number(in_), edge_number(in_));
        if (flags & 8) options.batcher = batcher();
        if (flags & 16) options.depth = edge_number(in_);
        if (flags & 32) options.rotation_z = edge_number(in_);
        if (flags & 64) {
            options.entity.parent = entity();
            if (!options.entity.parent) options.entity.no_scene = true;
        }
        if (flags & 128) options.color = color();
        return options;
    }

    // A number from the input; `all_tame` turns false unless it is tame.
    double tame_number(bool& all_tame) {
        const double v = edge_number(in_);
        all_tame = all_tame && tame(v);
        return v;
    }

    // Whether every number given while making it was tame.
    static bool tame_options(const kiln::VisualOptions& o) {
        auto ok = [](const VectorPtr& v) { return !v || (tame(v->x()) && tame(v->y())); };
        return ok(o.size) && ok(o.entity.pos) && (!o.depth || tame(*o.depth)) &&
               (!o.rotation_z || tame(*o.rotation_z));
    }

    void dispatch(uint8_t op, int depth, const Owner& owner) {
        switch (op % 32) {
            case 0: {  // a sprite
                kiln::SpriteOptions options{.visual = visual_options()};
                uint8_t flags = in_.byte();
                if (flags & 1) options.centered = (flags & 2) != 0;
                if (flags & 4) options.flipx = true;
                if (flags & 8) options.flipy = true;
                bool ok = tame_options(options.visual);
                auto made = track(HookedSprite::make(options));
                made->mark(slot_other, ok);
                break;
            }
            case 1: {  // a text
                auto options = std::make_shared<kiln::TextOptions>();
                options->visual = visual_options();
                std::string text = in_.text();
                if (text.size() > 24) text.resize(24);
                options->text = text;
                uint8_t flags = in_.byte();
                bool ok = tame_options(options->visual);
                const auto num = [&] { return tame_number(ok); };
                if (flags & 1) options->point_size = num();
                if (flags & 2) options->bounds = Rectangle::create(0, 0, num(), num());
                if (flags & 4) options->bounds_wrap = true;
                if (flags & 8) options->align = in_.byte() % 4;
                if (flags & 16) options->letter_spacing = num();
                if (flags & 32) options->sdf = true;
                auto made = track(HookedText::make(options));
                made->mark(slot_other, ok);
                break;
            }
            case 2: {  // a nine-slice
                kiln::NineSliceOptions options{.visual = visual_options()};
                uint8_t flags = in_.byte();
                bool ok = tame_options(options.visual);
                const auto num = [&] { return tame_number(ok); };
                if (flags & 1) options.top = num();
                if (flags & 2) options.left = num();
                if (flags & 4) options.right = num();
                if (flags & 8) options.bottom = num();
                auto made = track(HookedNineSlice::make(options));
                made->mark(slot_other, ok);
                if (flags & 16) {
                    const double x = num(), y = num(), w = num(), h = num();
                    made->mark(slot_other, ok);
                    made->create(Vector::create(x, y), w, h);
                }
                break;
            }
            case 3: {  // a plain entity, to be a parent
                kiln::EntityOptions options{.no_scene = true};
                if (in_.byte() & 1) options.parent = entity();
                if (options.parent) options.no_scene = std::nullopt;
                track(HookedEntity::make(options));
                break;
            }
            case 4: {  // free geometry: a quad pack or a quad
                pigment::geometry::GeometryOptions options{.texture = texture_choice(),
                                                           .batcher = batcher()};
                GeometryPtr made;
                if (in_.byte() & 1) {
                    made = QuadPackGeometry::create(options);
                } else {
                    pigment::geometry::QuadGeometryOptions quad{.geometry = options};
                    quad.x = edge_number(in_);
                    quad.y = edge_number(in_);
                    quad.w = edge_number(in_);
                    quad.h = edge_number(in_);
                    made = pigment::geometry::QuadGeometry::create(quad);
                }
                keep(geometries_, made, in_.byte());
                break;
            }
            case 5: {  // destroy an entity, or what the listener sits on, or its parent
                uint8_t how = in_.byte();
                EntityPtr e = (how & 1) && owner.entity ? owner.entity : entity();
                if (e && (how & 2)) e = e->get_parent();
                if (e && !e->ending()) {
                    destroyed_.push_back(e);
                    e->destroy();
                }
                if (how & 4) forget(e);
                break;
            }
            case 6: {  // position
                auto e = entity();
                if (!e) break;
                Tracked* t = tracked(e.get());
                uint8_t how = in_.byte() % 3;
                double x = number(t, slot_pos), y = edge_number(in_);
                // Setting x alone keeps the y the position had.
                const bool keeps_y = how == 2 || (how == 1 && !e->get_pos());
                const bool pos_tame =
                    tame(x) && (keeps_y ? !e->get_pos() || tame(e->get_pos()->y()) : tame(y));
                if (t) t->mark(slot_pos, pos_tame);
                if (how == 0) e->set_pos(Vector::create(x, y));
                else if (how == 1 && e->get_pos()) e->get_pos()->set_xy(x, y);
                else if (e->get_pos()) e->get_pos()->set_x(x);
                break;
            }
            case 7: {  // rotation: degrees, radians or a quaternion
                auto e = entity();
                if (!e) break;
                Tracked* t = tracked(e.get());
                // An entity that is no visual takes no angle: its mark stays as it was.
                const uint8_t before = t ? t->wild : 0;
                double angle = number(t, slot_rotation);
                auto v = std::dynamic_pointer_cast<kiln::Visual>(e);
                const uint8_t how = in_.byte() % 3;
                if (how < 2 && !v && t) t->wild = before;
                switch (how) {
                    case 0: if (v) v->set_rotation_z(angle); break;
                    case 1: if (v) v->set_radians(angle); break;
                    default: {
                        auto q = pigment::Quaternion::create();
                        q->setFromEuler(*Vector::create(0, 0, angle));
                        e->set_rotation(q);
                    }
                }
                break;
            }
            case 8: {  // scale
                auto e = entity();
                if (!e) break;
                Tracked* t = tracked(e.get());
                double x = number(t, slot_scale), y = edge_number(in_);
                if (t) t->mark(slot_scale, tame(x) && tame(y));
                if (in_.byte() & 1) e->set_scale(Vector::create(x, y));
                else if (e->get_scale()) e->get_scale()->set_xy(x, y);
                break;
            }
            case 9: {  // origin
                auto e = entity();
                if (!e) break;
                Tracked* t = tracked(e.get());
                const uint8_t before = t ? t->wild : 0;
                double x = number(t, slot_origin), y = edge_number(in_);
                if (in_.byte() & 1 || !e->get_origin()) {
                    if (t) t->mark(slot_origin, tame(x) && tame(y));
                    e->set_origin(Vector::create(x, y));
                } else {
                    // Changed in place, the origin marks nothing dirty: the world keeps the
                    // pivot it had until something else does, and takes this one then.
                    if (t) t->wild = before;
                    if (t && !(tame(x) && tame(y))) t->wild |= slot_origin;
                    e->get_origin()->set_xy(x, y);
                }
                break;
            }
            case 10: {  // size
                auto v = visual();
                if (!v) break;
                Tracked* t = tracked(v.get());
                double x = number(t, slot_size), y = edge_number(in_);
                uint8_t how = in_.byte() % 3;
                const bool keeps_x = how == 2 && v->size;
                // A size the visual keeps only in part is as tame as the part it keeps.
                const bool size_tame = tame(y) && (keeps_x ? tame(v->size->x()) : tame(x));
                if (t) {
                    t->mark(slot_size, size_tame);
                    // A centred sprite takes its origin from its size, and keeps that origin
                    // after the size is tame again when the game had placed it before.
                    if (!size_tame) t->wild |= slot_origin;
                }
                if (how == 0 || !v->size) v->set_size(Vector::create(x, y));
                // Held, as a game keeps what it calls: a vector's setter does not keep the
                // vector, and a listener may give the visual another size.
                else if (const VectorPtr size = v->size; how == 1) size->set_xy(x, y);
                else size->set_y(y);
                break;
            }
            case 11: {  // colour, visibility, depth, lock
                auto v = visual();
                if (!v) break;
                switch (in_.byte() % 5) {
                    case 0: v->set_color(color()); break;
                    case 1: if (v->color) v->color->a = in_.byte() / 255.0; break;
                    case 2: v->set_visible(in_.byte() & 1); break;
                    case 3: v->set_depth(edge_number(in_)); break;
                    default: v->set_locked(in_.byte() & 1); break;
                }
                break;
            }
            case 12: {  // texture, shader, clip
                auto v = visual();
                if (!v) break;
                switch (in_.byte() % 3) {
                    case 0: v->set_texture(texture_choice()); break;
                    case 1: v->set_shader(shader_choice()); break;
                    default: v->set_clip_rect(in_.byte() & 1 ? rectangle(nullptr, slot_other)
                                                             : nullptr);
                }
                break;
            }
            case 13: text_action(); break;
            case 14: nine_slice_action(); break;
            case 15: sprite_action(); break;
            case 16: quad_pack_action(); break;
            case 17: camera_action(); break;
            case 18: batcher_action(owner); break;
            case 19: {  // parent
                auto e = entity();
                if (!e) break;
                EntityPtr parent = in_.byte() & 1 ? entity() : nullptr;
                e->set_parent(parent);
                break;
            }
            case 20: listen_action(); break;
            case 21: case 22:
                // Frames are the engine's to draw, never a listener's.
                if (depth == 0) frame();
                break;
            case 23: {  // geometry setters
                auto g = geometry();
                if (!g) break;
                switch (in_.byte() % 8) {
                    case 0: g->set_depth(edge_number(in_)); break;
                    case 1: g->set_visible(in_.byte() & 1); break;
                    case 2: g->set_texture(texture_choice()); break;
                    case 3: g->set_shader(shader_choice()); break;
                    case 4: g->set_locked(in_.byte() & 1); break;
                    case 5: g->set_color(color()); break;
                    case 6: g->set_clip_rect(rectangle(nullptr, slot_other)); break;
                    default: g->translate(*Vector::create(edge_number(in_), edge_number(in_))); break;
                }
                break;
            }
            case 24: {  // drop geometry: any, or the one the listener sits on
                GeometryPtr g = (in_.byte() & 1) && owner.geometry ? owner.geometry : geometry();
                if (g && !g->dropped) g->drop();
                break;
            }
            case 25: {  // a visual takes other geometry, or none
                auto v = visual();
                if (!v) break;
                GeometryPtr g = in_.byte() & 1 ? geometry() : nullptr;
                if (g && g != v->geometry) v->set_geometry(g);
                break;
            }
            case 26: {  // a vertex of some geometry moves
                auto g = geometry();
                if (!g || g->vertices.empty()) break;
                auto vertex = g->vertices[in_.byte() % g->vertices.size()];
                if (const VectorPtr pos = vertex ? vertex->pos : nullptr) {
                    pos->set_xy(edge_number(in_), edge_number(in_));
                }
                break;
            }
            case 27: {  // the transform of some geometry, or the listener's owner's
                auto g = geometry();
                if (!g || !g->transform) break;
                auto tr = g->transform;
                switch (in_.byte() % 3) {
                    case 0: tr->set_dirty(true); break;
                    case 1: tr->world_matrix(); break;
                    default: {
                        const double x = edge_number(in_), y = edge_number(in_);
                        if (!tame(x) || !tame(y)) wild_geometry_.push_back(g);
                        if (tr->get_pos()) tr->get_pos()->set_xy(x, y);
                    }
                }
                break;
            }
            case 28: {  // the listener ends its owner's batcher(s)
                if (owner.batcher && owner.batcher->geometry) owner.batcher->destroy(in_.byte() & 1);
                else if (owner.geometry) {
                    for (auto& weak : std::vector(owner.geometry->batchers)) {
                        if (auto b = weak.lock(); b && b->geometry) b->destroy(in_.byte() & 1);
                    }
                }
                break;
            }
            default: {
                // Reads the world as game code does between frames.
                auto e = entity();
                if (e && e->get_transform()) e->get_transform()->get_world();
            }
        }
    }

    void forget(const EntityPtr& e) {
        for (auto& held : entities_) {
            if (held == e) held = nullptr;
        }
    }

    void text_action() {
        auto t = std::dynamic_pointer_cast<kiln::Text>(entity());
        if (!t) return;
        Tracked* tr = tracked(t.get());
        switch (in_.byte() % 14) {
            case 0: {
                std::string text = in_.text();
                if (text.size() > 24) text.resize(24);
                t->set_text(text);
                break;
            }
            case 1: t->set_point_size(number(tr, slot_other)); break;
            case 2: t->set_letter_spacing(number(tr, slot_other)); break;
            case 3: t->set_line_spacing(number(tr, slot_other)); break;
            case 4: t->set_bounds(in_.byte() & 1 ? rectangle(tr, slot_other) : nullptr); break;
            case 5: t->set_bounds_wrap(in_.byte() & 1); break;
            case 6: t->set_align(static_cast<int8_t>(in_.byte())); break;
            case 7: t->set_align_vertical(static_cast<int8_t>(in_.byte())); break;
            case 8: t->set_sdf(in_.byte() & 1); break;
            case 9: t->set_smoothness(edge_number(in_)); break;
            case 10: t->set_thickness(edge_number(in_)); break;
            case 11: t->set_outline(edge_number(in_)); break;
            case 12: t->set_glow_amount(edge_number(in_)); break;
            default: t->set_outline_color(color()); break;
        }
    }

    void nine_slice_action() {
        auto n = std::dynamic_pointer_cast<kiln::NineSlice>(entity());
        if (!n) return;
        Tracked* tr = tracked(n.get());
        switch (in_.byte() % 7) {
            case 0: n->top = number(tr, slot_other); break;
            case 1: n->left = number(tr, slot_other); break;
            case 2: n->set(number(tr, slot_other), number(tr, slot_other)); break;
            case 3: n->update_size(number(tr, slot_other), number(tr, slot_other)); break;
            case 4: n->create(Vector::create(number(tr, slot_other), number(tr, slot_other)),
                              number(tr, slot_other), number(tr, slot_other), in_.byte() & 1);
                    break;
            case 5: n->lock(); break;
            default: n->dirty(); break;
        }
    }

    void sprite_action() {
        auto s = std::dynamic_pointer_cast<kiln::Sprite>(entity());
        if (!s) return;
        switch (in_.byte() % 4) {
            case 0: s->set_uv(rectangle(nullptr, slot_other)); break;
            case 1: s->set_flipx(in_.byte() & 1); break;
            case 2: s->set_flipy(in_.byte() & 1); break;
            default: {
                // Centring takes the origin from the size, wild or not.
                Tracked* t = tracked(s.get());
                if (t && (t->wild & slot_size)) t->wild |= slot_origin;
                s->set_centered(in_.byte() & 1);
                break;
            }
        }
    }

    void quad_pack_action() {
        auto g = std::dynamic_pointer_cast<QuadPackGeometry>(geometry());
        if (!g) return;
        int32_t uid = g->quads.empty() ? 0 : std::next(g->quads.begin(), in_.byte() % g->quads.size())->first;
        switch (in_.byte() % 10) {
            case 0: {
                pigment::geometry::PackedQuadOptions options{
                    .x = edge_number(in_), .y = edge_number(in_), .w = edge_number(in_),
                    .h = edge_number(in_)};
                if (in_.byte() & 1) options.visible = false;
                g->quad_add(options);
                break;
            }
            case 1: g->quad_remove(uid); break;
            case 2: g->quad_visible(uid, in_.byte() & 1); break;
            case 3: g->quad_resize(uid, *rectangle(nullptr, slot_other)); break;
            case 4: g->quad_pos(uid, *Vector::create(edge_number(in_), edge_number(in_))); break;
            case 5: g->quad_color(uid, color()); break;
            case 6: g->quad_alpha(uid, edge_number(in_)); break;
            case 7: g->quad_uv(uid, *rectangle(nullptr, slot_other)); break;
            case 8: g->quad_flipx(uid, in_.byte() & 1); break;
            default: g->clear(); break;
        }
    }

    void camera_action() {
        uint8_t how = in_.byte();
        if (!camera_ || camera_->ending() || how % 10 == 0) {
            if (camera_ && !camera_->ending()) camera_->destroy();
            camera_ = kiln::Camera::create(
                kiln::CameraOptions{.name = "fuzz camera", .no_scene = true});
            keep(entities_, std::static_pointer_cast<Entity>(camera_), in_.byte());
            return;
        }
        const std::shared_ptr<kiln::Camera> held = camera_;
        auto& c = *held;
        switch (how % 10) {
            case 1: c.set_size(in_.byte() & 1 ? Vector::create(edge_number(in_), edge_number(in_))
                                              : nullptr);
                    break;
            case 2: c.set_zoom(edge_number(in_)); break;
            case 3: c.set_viewport(Rectangle::create(edge_number(in_), edge_number(in_),
                                                     edge_number(in_), edge_number(in_)));
                    break;
            case 4: c.focus(*Vector::create(edge_number(in_), edge_number(in_)), edge_number(in_)); break;
            case 5: c.set_size_mode(static_cast<kiln::SizeMode>(in_.byte() % 3)); break;
            case 6: c.shake(edge_number(in_)); break;
            case 7: c.set_center(Vector::create(edge_number(in_), edge_number(in_))); break;
            case 8: {  // a batcher draws through it
                if (auto b = batcher()) b->view = c.view;
                break;
            }
            default: c.set_minimum_zoom(edge_number(in_)); break;
        }
    }

    void batcher_action(const Owner& owner) {
        switch (in_.byte() % 8) {
            case 0: {
                pigment::BatcherOptions options{.layer = static_cast<int8_t>(in_.byte()),
                                                .max_verts = 6 + in_.byte() % 64};
                if (in_.byte() & 1) options.no_add = true;
                auto made = renderer_->create_batcher(options);
                all_batchers_.push_back(made);
                keep(batchers_, made, in_.byte());
                break;
            }
            case 1: {
                auto b = batcher();
                auto g = geometry();
                if (b && g) b->add(g, in_.byte() & 1);
                break;
            }
            case 2: {
                auto b = batcher();
                auto g = geometry();
                if (b && g) b->remove(g, in_.byte() & 1);
                break;
            }
            case 3: if (auto b = batcher()) b->set_layer(static_cast<int8_t>(in_.byte())); break;
            case 4: {
                BatcherPtr b = (in_.byte() & 1) && owner.batcher ? owner.batcher : batcher();
                if (b && b->geometry) b->destroy(in_.byte() & 1);
                break;
            }
            case 5: if (auto b = batcher()) b->empty(in_.byte() & 1); break;
            case 6: if (auto b = batcher()) b->enabled = !b->enabled; break;
            default: {
                auto b = batcher();
                if (!b) break;
                if (in_.byte() & 1) renderer_->add_batch(b);
                else renderer_->remove_batch(b);
            }
        }
    }

    // A listener that takes its next action from the input, on something game code can reach.
    void listen_action() {
        switch (in_.byte() % 7) {
            case 0: {  // the size vector
                auto v = visual();
                if (!v || !v->size) break;
                std::weak_ptr<Entity> weak = v;
                v->size->listen_x = [this, weak](double) {
                    listen_call({.entity = weak.lock()});
                };
                break;
            }
            case 1: {  // a vertex position
                auto g = geometry();
                if (!g || g->vertices.empty()) break;
                auto vertex = g->vertices[in_.byte() % g->vertices.size()];
                if (!vertex || !vertex->pos) break;
                std::weak_ptr<Geometry> weak = g;
                auto listener = [this, weak](double) { listen_call({.geometry = weak.lock()}); };
                if (in_.byte() & 1) vertex->pos->listen_x = listener;
                else vertex->pos->listen_y = listener;
                break;
            }
            case 2: {  // a geometry's transform, cleaned or moved
                auto g = geometry();
                if (!g || !g->transform) break;
                std::weak_ptr<Geometry> weak = g;
                if (in_.byte() & 1) {
                    g->transform->listen(pigment::Transform::TransformHandler(
                        [this, weak](const pigment::TransformPtr&) {
                            listen_call({.geometry = weak.lock()});
                        }));
                } else {
                    g->transform->listen_pos(pigment::Transform::VectorHandler(
                        [this, weak](const VectorPtr&) { listen_call({.geometry = weak.lock()}); }));
                }
                break;
            }
            case 3: {  // a text's layout
                auto t = std::dynamic_pointer_cast<kiln::Text>(entity());
                if (!t || !t->geom || !t->geom->emitter) break;
                std::weak_ptr<Entity> weak = t;
                std::weak_ptr<Geometry> geom = t->geom;
                t->geom->emitter->on(pigment::geometry::TextGeometry::event_laid_out,
                                     loom::api::Emitter::EventHandler([this, weak, geom](const std::any&) {
                                         listen_call({.entity = weak.lock(), .geometry = geom.lock()});
                                     }));
                break;
            }
            case 4: {  // an entity's hooks
                auto e = entity();
                if (auto* t = e ? tracked(e.get()) : nullptr) t->hooks |= 1u << (in_.byte() % hook_count);
                break;
            }
            case 5: {  // a batcher's draw events
                auto b = batcher();
                if (!b) break;
                std::weak_ptr<Batcher> weak = b;
                int32_t event = in_.byte() & 1 ? Batcher::event_before_draw : Batcher::event_after_draw;
                b->on(event, loom::api::Emitter::EventHandler(
                                 [this, weak](const std::any&) { listen_call({.batcher = weak.lock()}); }));
                break;
            }
            default: {  // an entity's own transform
                auto e = entity();
                if (!e || !e->get_transform()) break;
                std::weak_ptr<Entity> weak = e;
                e->get_transform()->listen(pigment::Transform::TransformHandler(
                    [this, weak](const pigment::TransformPtr&) { listen_call({.entity = weak.lock()}); }));
            }
        }
    }

    // One frame of the renderer, then the checks.
    void frame() {
        if (ending_) return;
        ++frames_;
        for (size_t i = 0; i < ticks_.size(); ++i) {
            auto tick = ticks_[i];
            attempt(tick);
        }
        if (camera_ && !camera_->ending()) attempt([&] { camera_->update(1.0 / 30); });
        // The frame documents no error: one escaping it is a fault.
        renderer_->process();
        checks();
    }

    static bool finite(const pigment::Matrix* m) {
        if (!m) return true;
        for (int i = 0; i < 16; ++i) {
            if (!std::isfinite(m->elements.get(i))) return false;
        }
        return true;
    }

    // Whether the geometry's own transform was once placed by a value that is not tame, or
    // holds one now: a geometry taken over from another visual keeps what that visual's origin
    // or size put there.
    bool placed_wild(const GeometryPtr& g) const {
        for (const auto& weak : wild_geometry_) {
            if (weak.lock() == g) return true;
        }
        const auto& tr = g->transform;
        const auto tame_vector = [](const pigment::VectorPtr& v) {
            return !v || (tame(v->x()) && tame(v->y()) && tame(v->z()));
        };
        const auto r = tr->get_rotation();
        return !tame_vector(tr->get_pos()) || !tame_vector(tr->get_scale()) ||
               !tame_vector(tr->get_origin()) ||
               (r && !(std::isfinite(r->x()) && std::isfinite(r->y()) && std::isfinite(r->z()) &&
                       std::isfinite(r->w())));
    }

    static bool wild(Entity* e) {
        for (int steps = 0; e && steps < 64; ++steps) {
            auto* t = tracked(e);
            if (t && t->wild) return true;
            if (!t) return true;
            auto parent = e->get_parent();
            // A parent the game let go of while keeping this entity: its transform still
            // places this one, with values no longer on record.
            if (!parent && e->get_transform() && e->get_transform()->get_parent()) return true;
            e = parent.get();
        }
        return false;
    }

    void checks() {
        // Reading world matrices may run listeners; they do nothing while the checks look.
        checking_ = true;
        // Batchers between walks: no walk left open, none destroyed in the frame's list.
        for (auto& b : renderer_->batchers) {
            check(b && b->geometry, "no destroyed batcher stays in the renderer's list");
        }
        for (auto& weak : all_batchers_) {
            auto b = weak.lock();
            if (!b) continue;
            check(!b->state, "no batcher walk is left open after a frame");
            if (!b->geometry) continue;
            for (const GeometryPtr& g : b->geometry->toArray()) {
                check(g && !g->dropped, "no dropped geometry stays in a batcher");
            }
        }
        for (auto& e : destroyed_) {
            check(e->destroyed, "a destroyed entity ends its destroy");
            if (auto parent = e->get_parent()) {
                for (auto& child : parent->children) {
                    check(child != e, "a destroyed entity leaves its parent's children");
                }
            }
            if (auto v = std::dynamic_pointer_cast<kiln::Visual>(e)) {
                check(!v->geometry || v->geometry->dropped || !v->geometry->added,
                      "a destroyed visual's geometry leaves its batchers");
            }
        }
        for (auto& e : entities_) {
            if (!e || e->ending()) continue;
            for (auto& child : e->children) {
                check(child && !child->destroyed, "no destroyed entity stays among children");
            }
            if (wild(e.get()) || !e->get_transform()) continue;
            check(finite(e->get_transform()->world_matrix()),
                  "tame values give a finite world matrix");
            // A geometry two visuals took in turn may follow the other one's transform.
            if (auto v = std::dynamic_pointer_cast<kiln::Visual>(e);
                v && v->geometry && !v->geometry->dropped && v->geometry->transform &&
                v->geometry->transform->get_parent() == v->get_transform() &&
                !placed_wild(v->geometry)) {
                check(finite(v->geometry->transform->world_matrix()),
                      "tame values give a finite geometry matrix");
            }
        }
        checking_ = false;
    }

    Input& in_;
    std::shared_ptr<loom::types::StartupSettings> config_;
    std::shared_ptr<pigment::Renderer> renderer_;
    std::vector<std::function<void()>> ticks_;
    std::vector<pigment::TexturePtr> textures_;
    std::vector<EntityPtr> entities_;
    std::vector<EntityPtr> destroyed_;
    std::vector<GeometryPtr> geometries_;
    std::vector<std::weak_ptr<Geometry>> wild_geometry_;
    std::vector<BatcherPtr> batchers_;
    std::vector<std::weak_ptr<Batcher>> all_batchers_;
    std::shared_ptr<kiln::Camera> camera_;
    int budget_ = action_budget;
    int depth_ = 0;
    int next_id_ = 0;
    int frames_ = 0;
    bool ending_ = false;
    bool checking_ = false;
};

void run_hook(Tracked& tracked, const std::weak_ptr<Entity>& self, HookKind kind) {
    // An entity on its way out of memory acts no more.
    if (EntityPtr held = self.lock(); held && tracked.world) tracked.world->hook(tracked, held, kind);
}

}  // namespace

int fuzz_visual_graph(const uint8_t* data, size_t size) {
    open_context();
    opengl::GLCalls::set_error_reporter(gl_error);
    Input in(data, size);
    {
        World world(in);
        world.run();
    }
    opengl::GLCalls::set_error_reporter(nullptr);
    return 0;
}

}  // namespace cellarnix::fuzz
