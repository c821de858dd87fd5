/*
 * Runs the in-game console around the engine's loop. init builds the four views and installs
 * internal_trace as the process trace hook, keeping any output installed before it;
 * create_debug_console then builds the batcher, camera, overlay and inspector and subscribes the
 * input and window handlers through bind. The handlers pass events to the views only while the
 * console is shown, process averages the frame time each update, and render draws the console's
 * own batcher. The callback list and both static flags are shared by every console in the process
 * and cleared by the process reset hook.
 */
#include "engine/Debug.h"

#include <cmath>
#include <cstdio>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/KeyEvent.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "engine/Screen.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/TouchEvent.h"
#include "engine/debug/DebugView.h"
#include "engine/debug/Inspector.h"
#include "engine/debug/ProfilerDebugView.h"
#include "engine/debug/SceneDebugView.h"
#include "engine/debug/StatsDebugView.h"
#include "engine/debug/TraceDebugView.h"
#include "platform/ProcessState.h"
#include "platform/text/Number.h"
#include "platform/types/WindowEvent.h"
#include "render/Batcher.h"
#include "render/Camera.h"
#include "render/CameraOptions.h"
#include "render/Rectangle.h"
#include "render/Renderer.h"
#include "render/RendererStats.h"
#include "render/geometry/Geometry.h"
#include "utilities/base/DebugError.h"

namespace kiln {

bool Debug::shut_down = false;
// True only while internal_trace runs: it catches a trace from within a trace callback and tells
// remove_trace_callbacks to empty entries instead of erasing them.
bool Debug::tracing = false;

namespace {

constexpr int32_t grave_scancode = 53;
constexpr int32_t key_1 = 49;

// Where the console's hook prints: the output installed before it, when a test or a tool put
// one there, else standard output.
Debug::TraceCallback& printer() {
    static Debug::TraceCallback output;
    return output;
}

// Registered once at static initialization; the comma expression yields a bool so the call can sit
// in a namespace-scope initializer. A process reset drops every trace callback, clears both flags
// and forgets the remembered printer.
const bool registered = (loom::ProcessState::on_reset([] {
                             Debug::trace_callbacks().clear();
                             Debug::shut_down = false;
                             Debug::tracing = false;
                             printer() = nullptr;
                         }),
                         true);

// The file's name without its folders and its extension: "Main" for ".../sandbox/Main.cpp".
std::string file_stem(const std::string& path) {
    // Both separators count: "src\game/Main.test.cpp" keeps "Main.test.cpp" here, and the last dot
    // below cuts it to "Main.test".
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // dot > 0 keeps a name that only starts with a dot, such as ".env", whole instead of emptying
    // it.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// A figure of the title line: 0 where an average is no number yet.
double finite_or_zero(double value) {
    return std::isfinite(value) ? value : 0;
}

template <class Record>
const Record* record(const std::any& data) {
    // The payload is a pointer to the record; any_cast on the any's address yields null when it
    // holds another type, so a mismatched event is ignored instead of throwing.
    const Record* const* at = std::any_cast<const Record*>(&data);
    return at ? *at : nullptr;
}

}  // namespace

std::vector<Debug::TraceCallback>& Debug::trace_callbacks() {
    // Never destroyed: a log view held by a static may go after the other statics, and its
    // destructor still takes its callback out.
    static auto& callbacks = *new std::vector<TraceCallback>();
    return callbacks;
}

void Debug::remove_trace_callbacks(const std::function<bool(const TraceCallback&)>& match) {
    auto& callbacks = trace_callbacks();
    if (!tracing) {
        // Empty entries are never passed to match.
        std::erase_if(callbacks,
                      [&](const TraceCallback& callback) { return callback && match(callback); });
        return;
    }
    for (auto& callback : callbacks) {
        if (callback && match(callback)) callback = nullptr;
    }
}

Debug::Debug(Engine* app_) : app(app_) {
    (void)registered;
}

Debug::~Debug() = default;

std::shared_ptr<debug::DebugView> Debug::get_view(const std::string& name) {
    for (const auto& view : views) {
        if (view && view->get_name() == name) return view;
    }
    return nullptr;
}

void Debug::start(const std::string& name, std::optional<double> max) {
    if (!batcher) return;
    debug::ProfilerDebugView::start(name, max);
}

void Debug::end(const std::string& name) {
    if (!batcher) return;
    debug::ProfilerDebugView::end(name);
}

void Debug::init() {
    auto log = std::make_shared<debug::TraceDebugView>(this);
    log->attach();
    views = {log, std::make_shared<debug::StatsDebugView>(this),
             std::make_shared<debug::ProfilerDebugView>(this),
             std::make_shared<debug::SceneDebugView>(this)};
    current_view = views.empty() ? nullptr : views.front();
    // A console made after another one (a second engine in the process) keeps printing where
    // the first did, rather than handing its lines to the first's hook, and takes callbacks again.
    using Output = void (*)(const std::string&, const loom::api::TracePosition&);
    auto installed = loom::api::Debug::get_trace();
    // target<Output>() yields a pointer only when the installed hook is a plain function pointer
    // of exactly that type. When it is internal_trace itself, left by an earlier console, it is
    // not remembered: printing through it would re-enter internal_trace and trip its assertion, so
    // the earlier printer is kept.
    const Output* output = installed ? installed.target<Output>() : nullptr;
    if (!output || *output != &Debug::internal_trace) printer() = installed;
    shut_down = false;
    loom::api::Debug::set_trace(&Debug::internal_trace);
}

void Debug::bind(bool on) {
    // Without an engine there is nothing to subscribe to; repeating the current state returns
    // early, so handlers are never added twice or taken off when not bound.
    if (!app || on == bound_) return;
    bound_ = on;
    // Each handler carries the console and an operation name, and bind(false) rebuilds the same
    // list to pass to off. The empty tag struct carries the record type into the generic lambda.
    auto input = [this](const char* op, auto method, auto tag) {
        using Record = typename decltype(tag)::type;
        return Emitter::Handler(this, op, [this, method](const std::any& data) {
            if (const Record* e = record<Record>(data)) (this->*method)(*e);
        });
    };
    struct Key {
        using type = KeyEvent;
    };
    struct Mouse {
        using type = MouseEvent;
    };
    struct Touch {
        using type = TouchEvent;
    };
    using E = EngineEvent;
    const std::vector<std::pair<int32_t, Emitter::Handler>> bindings = {
        {E::keyup, input("keyup", &Debug::keyup, Key{})},
        {E::keydown, input("keydown", &Debug::keydown, Key{})},
        {E::mouseup, input("mouseup", &Debug::mouseup, Mouse{})},
        {E::mousedown, input("mousedown", &Debug::mousedown, Mouse{})},
        {E::mousemove, input("mousemove", &Debug::mousemove, Mouse{})},
        {E::mousewheel, input("mousewheel", &Debug::mousewheel, Mouse{})},
        {E::touchup, input("touchup", &Debug::touchup, Touch{})},
        {E::touchdown, input("touchdown", &Debug::touchdown, Touch{})},
        {E::touchmove, input("touchmove", &Debug::touchmove, Touch{})},
        {E::window_sizechanged,
         Emitter::Handler(this, "window_sized", [this](const std::any& data) {
             if (const auto* e = record<loom::types::WindowEvent>(data)) window_sized(*e);
         })},
    };
    for (const auto& [event, handler] : bindings) {
        if (on) {
            app->on(event, handler);
        } else {
            app->off(event, handler);
        }
    }
}

void Debug::create_debug_console() {
    bind(true);
    const double width = debug::screen_w();
    const double height = debug::screen_h();
    // Without a renderer no batcher or camera is made; the overlay and inspector are still built
    // with a null batcher, and start, end and render then do nothing.
    if (Kiln::renderer) {
        batcher = pigment::Batcher::create(Kiln::renderer.get(), "debug_batcher", 1 << 20);
        pigment::CameraOptions camera{.camera_name = "debug_batcher_camera"};
        view = pigment::Camera::create(camera);
        batcher->view = view;
        batcher->set_layer(999);
    }
    pigment::geometry::QuadGeometryOptions box;
    box.geometry.id = "debug.overlay";
    box.geometry.color = pigment::Color::create(0, 0, 0, 0.8);
    box.geometry.depth = 999;
    // Hidden until set_visible shows it.
    box.geometry.visible = false;
    box.geometry.batcher = batcher;
    box.x = 0;
    box.y = 0;
    box.w = width;
    box.h = height;
    overlay = pigment::geometry::QuadGeometry::create(box);
    overlay->set_locked(true);
    // A 5% inset on each side: a 1280 by 720 window gives a padding of 64 by 36, so the inspector
    // sits at (64, 36) with a size of 1152 by 648.
    padding = pigment::Vector::create(width * 0.05, height * 0.05);
    inspector = std::make_shared<debug::Inspector>(debug::InspectorOptions{
        .pos = pigment::Vector::create(padding->x(), padding->y()),
        .size = pigment::Vector::create(width - 2 * padding->x(), height - 2 * padding->y()),
        .batcher = batcher,
    });
    inspector->onrefresh = [this] { refresh(); };
    // The views make their visuals last, after the batcher and inspector are built.
    for (const auto& v : views) v->create();
}

void Debug::window_sized(const loom::types::WindowEvent& event) {
    const double x = event.x.value_or(0);
    const double y = event.y.value_or(0);
    // The padding changes first, since the inspector's size and position below are computed from
    // it.
    padding->set_xy(x * 0.05, y * 0.05);
    if (overlay) {
        overlay->resize_xy(x, y);
        // Locked: its buffer is refilled only when marked.
        overlay->set_dirty(true);
    }
    // The viewport follows the window so one debug unit stays one pixel.
    if (view) view->set_viewport(pigment::Rectangle::create(0, 0, x, y));
    if (inspector) {
        inspector->set_size(pigment::Vector::create(x - 2 * padding->x(), y - 2 * padding->y()));
        inspector->set_pos(pigment::Vector::create(padding->x(), padding->y()));
    }
    for (const auto& v : views) v->onwindowsized(event);
}

void Debug::internal_trace(const std::string& value, const loom::api::TracePosition& pos) {
    // The check comes before tracing is set; the Clear guard below resets it on every exit,
    // including the early return after shut_down and an error thrown from a callback.
    DebugError::assert_that(!tracing, "tracing == false",
                            "kiln.Debug: calling trace from a trace callback is an infinite loop!");
    tracing = true;
    struct Clear {
        ~Clear() { tracing = false; }
    } clear;
    loom::api::TracePosition where = pos;
    where.file = file_stem(pos.file);
    if (printer()) {
        printer()(value, where);
    } else {
        const std::string file = where.file.empty() ? "?" : where.file;
        const std::string line = file + ":" + std::to_string(where.line) + ": " + value + "\n";
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    if (shut_down) return;
    auto& callbacks = trace_callbacks();
    // A callback may take callbacks out (a console destroyed from one): they are emptied, not
    // erased, while the walk runs, and the list closes up once it is done.
    for (size_t i = 0; i < callbacks.size(); ++i) {
        // A copy is called, so a callback that empties its own entry is not destroyed while it
        // runs. The size is read on each pass, so a callback added during the walk is called in
        // the same walk.
        TraceCallback callback = callbacks[i];
        if (callback) callback(value, where);
    }
    std::erase_if(callbacks, [](const TraceCallback& callback) { return !callback; });
}

void Debug::keydown(const KeyEvent& e) {
    // The toggle comes before the visibility test, so the key both opens and closes the console,
    // and the key press that opens it also reaches the views.
    if (e.scancode == grave_scancode) set_visible(!visible);
    if (!visible) return;
    if (e.keycode == key_1) switch_view();
    for (const auto& v : views) v->onkeydown(e);
}

void Debug::keyup(const KeyEvent& e) {
    if (!visible) return;
    for (const auto& v : views) v->onkeyup(e);
}

void Debug::mousedown(const MouseEvent& e) {
    if (!visible) return;
    for (const auto& v : views) v->onmousedown(e);
}

void Debug::mouseup(const MouseEvent& e) {
    if (!visible) return;
    for (const auto& v : views) v->onmouseup(e);
}

void Debug::mousemove(const MouseEvent& e) {
    if (!visible) return;
    for (const auto& v : views) v->onmousemove(e);
}

void Debug::mousewheel(const MouseEvent& e) {
    if (!visible) return;
    for (const auto& v : views) v->onmousewheel(e);
}

void Debug::touchdown(const TouchEvent& e) {
    if (!visible) return;
    for (const auto& v : views) v->ontouchdown(e);
}

void Debug::touchup(const TouchEvent& e) {
    if (!visible) return;
    for (const auto& v : views) v->ontouchup(e);
}

void Debug::touchmove(const TouchEvent& e) {
    if (!visible) return;
    for (const auto& v : views) v->ontouchmove(e);
}

bool Debug::set_visible(bool v) {
    visible = v;
    if (overlay) overlay->set_visible(v);
    Cursor* cursor = Kiln::screen ? Kiln::screen->cursor.get() : nullptr;
    if (v) {
        // The grab state is saved on each show and the cursor is released; hiding grabs it again
        // only if it was grabbed at the last show.
        if (cursor) {
            last_cursor_grab = cursor->get_grab();
            cursor->set_grab(false);
        }
        if (current_view) current_view->show();
        if (inspector) inspector->show();
    } else {
        if (last_cursor_grab && cursor) cursor->set_grab(true);
        if (current_view) current_view->hide();
        if (inspector) inspector->hide();
    }
    return visible;
}

void Debug::switch_view() {
    if (views.empty()) return;
    // With four views and index 3, the index becomes 4, which is past the last, so it wraps to 0:
    // view 3 is hidden and view 0 shown.
    last_view_index = current_view_index;
    ++current_view_index;
    if (current_view_index > static_cast<int32_t>(views.size()) - 1) current_view_index = 0;
    views[static_cast<size_t>(last_view_index)]->hide();
    current_view = views[static_cast<size_t>(current_view_index)];
    current_view->show();
}

void Debug::refresh() {
    if (current_view) current_view->refresh();
}

std::string Debug::title_text() const {
    using loom::text::number;
    const double average = finite_or_zero(dt_average);
    // Rounds the frames per second to the nearest whole number: an average of 0.016 gives 1/0.016
    // + 0.5 = 63, floored to 63.
    const int32_t rate = loom::text::to_int32(std::floor(1 / average + 0.5));
    const double delta = app ? finite_or_zero(app->frame_delta) : 0;
    // For example "[<view name>] / 63 / <last delta> / <average>", with both times passed through
    // debug::fixed with 5.
    return "[" + (current_view ? current_view->get_name() : std::string("null")) + "] / " +
           std::to_string(rate) + " / " + number(debug::fixed(delta, 5)) + " / " +
           number(debug::fixed(average, 5));
}

void Debug::process() {
    dt_average_accum += app ? app->frame_delta : 0;
    ++dt_average_count;
    // A window closes when the count reaches span - 1, 59 with the default span, yet the sum is
    // divided by the full span: the previous average, carried in the sum, counts as the 60th
    // sample. With a steady delta of 0.016 the first window gives 59 × 0.016 / 60 ≈ 0.0157, and
    // later windows settle at 0.016.
    if (dt_average_count == dt_average_span - 1) {
        dt_average = dt_average_accum / dt_average_span;
        dt_average_accum = dt_average;
        dt_average_count = 0;
    }
    if (!visible) return;
    if (inspector && inspector->title) inspector->title->set_text(title_text());
    for (const auto& v : views) v->process();
}

void Debug::render() {
    if (!visible || !batcher) return;
    // The console's drawing is timed as its own profiler section.
    start(debug_batch_tag);
    cover_overlay();
    batcher->draw(false);
    if (Kiln::renderer && Kiln::renderer->stats) {
        Kiln::renderer->stats->add(*batcher);
    }
    end(debug_batch_tag);
}

void Debug::cover_overlay() {
    if (!overlay) return;
    const auto& window = inspector ? inspector->window : nullptr;
    // The opaque window, drawn right after the overlay, hides its middle: the overlay fills
    // only the frame around it. The debug camera maps a unit to a pixel of the window.
    if (!window || !window->visible || !window->geometry || !window->geometry->opaque) {
        // Cleared whenever the window is hidden, missing or not opaque, so no area is left over
        // from an earlier frame.
        overlay->covered = nullptr;
        return;
    }
    const auto& pos = inspector->get_pos();
    const auto& size = inspector->get_size();
    // Worked out every frame; the rectangle itself is made once.
    if (!overlay->covered) overlay->covered = pigment::Rectangle::create();
    overlay->covered->set(pos->x(), pos->y(), size->x(), size->y());
}

void Debug::destroy() {
    // Every subscription goes, the touch and window-size ones included: the engine's emitter
    // may outlive the console.
    bind(false);
    shut_down = true;
    // `shut_down` is shared: a console made later clears it, and must not feed these views.
    for (const auto& v : views) {
        // Only the log views are detached; dynamic_pointer_cast yields null for the others.
        if (auto log = std::dynamic_pointer_cast<debug::TraceDebugView>(v)) log->detach();
    }
}

}  // namespace kiln
