/*
 * Collects traced messages into a bounded log and shows its latest lines in a wrapped,
 * bottom-aligned console text. attach puts a Hook, which holds the view weakly, into Debug's trace
 * callbacks. Each trace then goes through on_trace to add_line, which stores it and redraws only
 * while visible. detach and the destructor take the hooks out again. logged_count and
 * last_logged_count let refresh_lines skip its work when nothing new was logged.
 */
#include "engine/debug/TraceDebugView.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Kiln.h"
#include "engine/Text.h"
#include "platform/api/SameOwner.h"
#include "render/Rectangle.h"
#include "render/Renderer.h"
#include "render/geometry/TextAlign.h"

namespace kiln::debug {

TraceDebugView::TraceDebugView(Debug* debug_) : DebugView(debug_) {
    set_name("Log");
    // The runtime's info becomes the log's first line, or "null" without a core.
    add_line("kiln version " +
             (Kiln::core ? Kiln::core->runtime_info() : std::string("null")));
}

void TraceDebugView::Hook::operator()(const std::string& value,
                                      const loom::api::TracePosition& pos) const {
    // A trace that arrives after the view is gone is dropped.
    if (auto self = view.lock()) static_cast<TraceDebugView&>(*self).on_trace(value, pos);
}

TraceDebugView::~TraceDebugView() {
    // While it is destroyed, its callback's hold on it has expired.
    Debug::remove_trace_callbacks([](const Debug::TraceCallback& callback) {
        // Removes every hook whose view has expired, this view's among them.
        const Hook* hook = callback.target<Hook>();
        return hook && hook->view.expired();
    });
}

void TraceDebugView::attach() {
    // weak_from_this is empty unless a shared_ptr already owns the view, so attach must come after
    // that. Each call adds another hook.
    Debug::trace_callbacks().push_back(Hook{weak_from_this()});
}

void TraceDebugView::detach() {
    const std::weak_ptr<DebugView> own = weak_from_this();
    Debug::remove_trace_callbacks([&own](const Debug::TraceCallback& callback) {
        const Hook* hook = callback.target<Hook>();
        // The same view by its ownership, not by an address that a new view may reuse.
        return hook && loom::api::same_owner(hook->view, own);
    });
}

pigment::RectanglePtr TraceDebugView::area() const {
    const pigment::Vector& padding = *debug->padding;
    return pigment::Rectangle::create(padding.x() + 20, padding.y() + 40,
                                      screen_w() - 2 * padding.x() - 20,
                                      screen_h() - 2 * padding.y() - 40);
}

void TraceDebugView::on_trace(const std::string& value, const loom::api::TracePosition& pos) {
    // A position without a file name reads "null".
    add_line((pos.file.empty() ? std::string("null") : pos.file) + ":" + std::to_string(pos.line) +
             " " + value);
}

void TraceDebugView::add_line(const std::string& text) {
    logged.push_back(text);
    // The deque keeps at most max_logged lines and drops the oldest first.
    if (logged.size() > max_logged) logged.pop_front();
    // logged_count counts every line ever added, so a new line is noticed even when the full deque
    // keeps the same size.
    ++logged_count;
    if (visible) refresh_lines();
}

void TraceDebugView::refresh_lines() {
    if (logged_count == last_logged_count) return;
    const size_t n = logged.size();
    // Shows the last max_lines lines, and none when max_lines is negative. Example: 50 logged
    // lines with max_lines 20 give from 30.
    const size_t from = n - std::min(n, static_cast<size_t>(std::max(max_lines, 0)));
    std::string text;
    for (size_t i = from; i < n; ++i) {
        text += logged[i];
        text += '\n';
    }
    if (lines) {
        lines->set_text(text);
        if (lines->geometry) {
            lines->geometry->set_locked(true);
            lines->geometry->set_dirty(true);
        }
    }
    // Recorded even without a text, so the same lines are not formatted again.
    last_logged_count = logged_count;
}

void TraceDebugView::create() {
    auto bounds = area();
    auto options = console_text("debug.log.text", 999.3, hex_color(0x888888),
                                pigment::Vector::create(0, 0), "", 12);
    options.visual.entity.pos = nullptr;
    options.bounds = bounds;
    options.bounds_wrap = true;
    options.font = Kiln::renderer ? Kiln::renderer->font : nullptr;
    // Bottom alignment keeps the newest line at the foot of the area.
    options.align_vertical = pigment::geometry::TextAlign::bottom;
    lines = Text::create(std::move(options));
    if (lines->geometry) {
        lines->geometry->set_clip_rect(bounds);
        lines->geometry->set_locked(true);
        lines->geometry->id = "debug.log.text.geometry";
    }
}

void TraceDebugView::show() {
    DebugView::show();
    // Lines logged while the view was hidden are drawn now.
    refresh_lines();
    if (lines) lines->set_visible(true);
}

void TraceDebugView::hide() {
    DebugView::hide();
    if (lines) lines->set_visible(false);
}

void TraceDebugView::onwindowsized(const loom::types::WindowEvent& /*e*/) {
    if (!lines) return;
    auto bounds = area();
    // Bounds and clip are both taken from the area of the new screen size.
    lines->set_bounds(bounds);
    lines->set_clip_rect(bounds);
    if (lines->geometry) {
        lines->geometry->set_locked(true);
        lines->geometry->set_dirty(true);
    }
}

}  // namespace kiln::debug
