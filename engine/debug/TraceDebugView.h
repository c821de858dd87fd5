#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/debug/DebugView.h"
#include "platform/api/Debug.h"

namespace kiln {
class Text;
}

namespace kiln::debug {

// The console's "Log" view: the newest trace lines, bottom-aligned in the inspector window
// under its title line. Every trace reaches it through the console's trace hook.
class TraceDebugView : public DebugView {
public:
    // Keeps the start-up line; the view joins the console's trace callbacks in `attach`.
    explicit TraceDebugView(Debug* debug);
    // Its callback goes with it, also when its console was never destroyed.
    ~TraceDebugView() override;
    // Registers `on_trace` with the console's hook; the callback holds the view weakly.
    void attach();
    // Takes `on_trace` out of the console's hook (the console's `destroy`): no trace reaches
    // the view afterwards, not even the rest of one being handed out.
    void detach();

    // The newest lines received, oldest first; at most `max_logged`, so that a long run does
    // not keep every line it ever traced.
    std::deque<std::string> logged;
    static constexpr size_t max_logged = 512;
    std::shared_ptr<Text> lines;
    int32_t max_lines = 35;
    // Lines received in all, and that count when `lines` was last rebuilt.
    uint64_t logged_count = 0;
    uint64_t last_logged_count = 0;

    virtual void on_trace(const std::string& value, const loom::api::TracePosition& pos);
    virtual void add_line(const std::string& text);
    // Rebuilds only when lines arrived since the last rebuild.
    virtual void refresh_lines();

    void onwindowsized(const loom::types::WindowEvent& e) override;
    void create() override;
    void show() override;
    void hide() override;

private:
    // The callback `attach` registers; it names its view by the view's own weak reference.
    struct Hook {
        std::weak_ptr<DebugView> view;
        void operator()(const std::string& value, const loom::api::TracePosition& pos) const;
    };

    // The text area under the title line, inside the window.
    pigment::RectanglePtr area() const;
};

}  // namespace kiln::debug
