#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/Debug.h"
#include "render/Services.h"
#include "render/Vector.h"
#include "render/geometry/QuadGeometry.h"

namespace pigment {
class Batcher;
class BitmapFont;
class Camera;
}  // namespace pigment

namespace loom::types {
struct WindowEvent;
}

namespace kiln {

class Engine;
struct KeyEvent;
struct MouseEvent;
struct TouchEvent;

namespace debug {
class DebugView;
class Inspector;
}  // namespace debug

// The engine's in-game console: a dark overlay with the inspector window and four views (log,
// statistics, profiler, scenes), shown and hidden by the grave key and cycled by the 1 key.
// Whether shown or not it averages the frame time, opens and closes the profiler's sections
// and owns the trace hook through which every trace line of the program passes. It draws with
// a batcher of its own, after the game has drawn.
class Debug : public pigment::Profiler {
public:
    using TraceCallback =
        std::function<void(const std::string& value, const loom::api::TracePosition& pos)>;

    explicit Debug(Engine* app = nullptr);
    ~Debug() override;
    Debug(const Debug&) = delete;
    Debug& operator=(const Debug&) = delete;

    Engine* app = nullptr;
    bool visible = false;
    std::shared_ptr<debug::Inspector> inspector;
    pigment::geometry::QuadGeometryPtr overlay;
    std::shared_ptr<pigment::Batcher> batcher;
    std::shared_ptr<pigment::Camera> view;
    std::shared_ptr<pigment::BitmapFont> debug_font;
    double dt_average = 0;
    double dt_average_accum = 0;
    int32_t dt_average_span = 60;
    int32_t dt_average_count = 0;
    int32_t current_view_index = 0;
    int32_t last_view_index = 0;
    std::shared_ptr<debug::DebugView> current_view;
    // The inset of the inspector window from the window's edges.
    pigment::VectorPtr padding = pigment::Vector::create();
    std::string profile_path = "profile.txt";
    bool profiling = false;
    bool last_cursor_grab = false;
    // The views in switching order; held by the console, since they point back at it.
    std::vector<std::shared_ptr<debug::DebugView>> views;

    static constexpr const char* debug_batch_tag = "batcher.debug_batcher";
    // Called with every trace, in order, until the console is destroyed.
    static std::vector<TraceCallback>& trace_callbacks();
    // Takes out every trace callback for which `match` holds. During a trace the entries are
    // emptied in place, so the running walk skips them, and the list closes up after it.
    static void remove_trace_callbacks(const std::function<bool(const TraceCallback&)>& match);
    static bool shut_down;
    static bool tracing;

    // The first view of that name; null when none has it.
    virtual std::shared_ptr<debug::DebugView> get_view(const std::string& name);
    // The profiler's sections; nothing while the console has no batcher (a headless engine's).
    void start(const std::string& name, std::optional<double> max = std::nullopt) override;
    void end(const std::string& name) override;
    // Builds the views and installs the trace hook.
    virtual void init();
    // Builds the batcher, overlay, inspector and the views' visuals and subscribes to the
    // engine's input and window events.
    virtual void create_debug_console();
    // Draws the console's batcher while it is shown.
    virtual void render();
    virtual void mouseup(const MouseEvent& e);
    virtual void mousedown(const MouseEvent& e);
    virtual void mousemove(const MouseEvent& e);
    virtual void mousewheel(const MouseEvent& e);
    virtual void touchup(const TouchEvent& e);
    virtual void touchdown(const TouchEvent& e);
    virtual void touchmove(const TouchEvent& e);
    virtual void keyup(const KeyEvent& e);
    virtual void keydown(const KeyEvent& e);
    virtual void refresh();
    virtual void switch_view();
    virtual bool set_visible(bool v);
    // Unsubscribes every handler it bound and takes its views' trace callbacks out (a console
    // made later starts the callbacks again); trace lines are still printed.
    virtual void destroy();
    // Once per update, after the game's: the frame-time average and, while shown, the title
    // line and the views' per-frame work.
    virtual void process();

    // The trace hook: prints "file:line: text" (or hands the line to the output that was
    // installed before the console) and calls the trace callbacks.
    static void internal_trace(const std::string& value, const loom::api::TracePosition& pos);

    // The title line's text for the current figures.
    std::string title_text() const;

private:
    void window_sized(const loom::types::WindowEvent& event);
    // Tells the overlay which part of it the inspector window hides this frame.
    void cover_overlay();
    // The console's bindings on the engine emitter, in subscription order.
    void bind(bool on);
    bool bound_ = false;
};

}  // namespace kiln
