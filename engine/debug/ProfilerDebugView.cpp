/*
 * Runs the profiler and its console view. A static table maps section names to ProfilerValue
 * records: start stamps a section's begin time, and end closes it, taking off its offsets' latest
 * times and averaging every ten runs into the section's bar. The table is emptied by each new view
 * and by a process reset. The view samples glibc's mallinfo2 on each process and draws four
 * overlaid graphs and a text of those figures.
 */
#include "engine/debug/ProfilerDebugView.h"

#include <malloc.h>

#include <cmath>

#include "engine/Debug.h"
#include "engine/Kiln.h"
#include "engine/Text.h"
#include "engine/debug/Inspector.h"
#include "platform/Loom.h"
#include "platform/ProcessState.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/text/Number.h"
#include "render/Rectangle.h"

namespace kiln::debug {

namespace {

// At static initialisation, registers a process-reset hook that empties the section table.
const bool registered =
    (loom::ProcessState::on_reset([] { ProfilerDebugView::lists().clear(); }), true);

double now() {
    return loom::Loom::get_timestamp();
}

std::shared_ptr<ProfilerValue> find(const std::string& name) {
    auto& sections = ProfilerDebugView::lists();
    auto at = sections.find(name);
    return at == sections.end() ? nullptr : at->second;
}

void trace(const std::string& message) {
    loom::api::Debug::trace(message, {"ProfilerDebugView", 0, "kiln.debug.ProfilerDebugView",
                                      "add_offset"});
}

}  // namespace

ProfilerValue::ProfilerValue(std::string name_, std::unique_ptr<ProfilerBar> bar_)
    : bar(std::move(bar_)), name(std::move(name_)) {}

void ProfilerValue::set() {
    // Each offset's newest time is subtracted. An offset with no history yet counts as 0, and an
    // offset added twice is subtracted twice.
    double elapsed = now() - start;
    for (const auto& offset : offsets) {
        elapsed -= offset->history.empty() ? 0 : offset->history.back();
    }
    history.push_back(elapsed);
    if (static_cast<int32_t>(history.size()) > avg) history.pop_front();
    ++count;
    // On the tenth call the bar gets accum / avg and the batch restarts. The current elapsed is
    // added after this check, so it opens the next batch.
    if (count == avg) {
        bar->set_value(accum / avg);
        count = 0;
        accum = 0;
    }
    accum += elapsed;
    // The label shows the latest time, not the average, in ms to four decimals, and is rewritten
    // only while the bar is shown.
    if (bar->visible) bar->set_text(loom::text::number(fixed(elapsed * 1000, 4)));
}

ProfilerDebugView::ProfilerDebugView(Debug* debug_) : DebugView(debug_) {
    (void)registered;
    set_name("Profiler");
    lists().clear();
}

ProfilerDebugView::Sections& ProfilerDebugView::lists() {
    static Sections sections;
    return sections;
}

const pigment::ColorPtr& ProfilerDebugView::color_red() {
    static const pigment::ColorPtr color = hex_color(0xcc0000);
    return color;
}

const pigment::ColorPtr& ProfilerDebugView::color_green() {
    static const pigment::ColorPtr color = hex_color(0x228844);
    return color;
}

const pigment::ColorPtr& ProfilerDebugView::color_normal() {
    static const pigment::ColorPtr color = hex_color(0xf0f0f0);
    return color;
}

void ProfilerDebugView::start(const std::string& name, std::optional<double> max) {
    auto section = find(name);
    if (!section) {
        auto bar = std::make_unique<ProfilerBar>(name, max, hex_color(0xf6007b));
        const double n = static_cast<double>(lists().size());
        const auto padding = Kiln::debug ? Kiln::debug->padding : pigment::Vector::create();
        // Rows stack 20 units apart in creation order: with padding (10, 10), the third section (n
        // = 2) sits at (20, 70).
        bar->set_pos(pigment::Vector::create(padding->x() * 2, padding->y() * 3 + 20 * n));
        section = std::make_shared<ProfilerValue>(name, std::move(bar));
        lists().emplace(name, section);
    }
    // A repeated start only moves the start time; max is read only when the section is made.
    section->start = now();
}

void ProfilerDebugView::end(const std::string& name) {
    auto section = find(name);
    if (!section) throw loom::TextError("Debug / profile end called for " + name + " but no start called");
    section->set();
}

void ProfilerDebugView::add_offset(const std::string& name, const std::string& offset) {
    auto section = find(name);
    auto other = find(offset);
    // Both sections must already exist, so an offset is added after both names have been started
    // once. Otherwise two trace lines report what was found.
    if (section && other) {
        section->offsets.push_back(other);
        return;
    }
    trace("not found for " + name + " or " + offset);
    trace((section ? section->name : std::string("null")) + " / " +
          (other ? other->name : std::string("null")));
}

void ProfilerDebugView::hide_item(const std::string& name) {
    if (auto section = find(name)) {
        // The hidden flag stops show() from bringing the bar back. Unknown names are ignored.
        section->hidden = true;
        section->bar->hide();
    }
}

void ProfilerDebugView::show_item(const std::string& name) {
    if (auto section = find(name)) {
        section->hidden = false;
        section->bar->show();
    }
}

std::array<double, 4> ProfilerDebugView::memory() {
    const struct mallinfo2 info = mallinfo2();
    // uordblks is the heap in use, arena the main heap taken from the system, and hblkhd the
    // mmapped blocks. So index 1 is all reserved memory, and index 2 is all memory in use
    // including mmapped blocks.
    return {static_cast<double>(info.uordblks), static_cast<double>(info.arena + info.hblkhd),
            static_cast<double>(info.uordblks + info.hblkhd), static_cast<double>(info.hblkhd)};
}

int32_t ProfilerDebugView::byte_level(double bytes) {
    // The logarithm of 0 (or of no number) has no level: such a figure reads in bytes.
    if (!(bytes > 0) || !std::isfinite(bytes)) return 0;
    // 3,000,000 bytes gives a base-1024 logarithm of about 2.15, floored to 2, which reads as MB.
    // Amounts under 1 byte give a negative level, which unit_of shows as "null".
    return loom::text::to_int32(std::floor(std::log(bytes) / std::log(1024.0)));
}

std::string ProfilerDebugView::unit_of(int32_t level) {
    if (level < 0 || level >= static_cast<int32_t>(byte_levels.size())) return "null";
    return byte_levels[static_cast<size_t>(level)];
}

void ProfilerDebugView::update_graph(ProfilerGraph& graph, double bytes) {
    const int32_t level = byte_level(bytes);
    // Each graph is scaled to its own figure's unit, but the label uses the unit of the in-use
    // figure.
    const double v = bytes / std::pow(1024.0, level);
    // The shared peak rises to the value plus 10 percent, rounded up: 2.86 gives ceil(3.146) = 4.
    if (v > peak) peak = loom::text::to_int32(std::ceil(v + v * 0.1));
    if (v < minpeak) minpeak = loom::text::to_int32(std::floor(v - v * 0.1));
    // set_max rescales every stored point, so it runs only when the peak has moved.
    if (graph.max != peak) graph.set_max(peak);
    graph.set_ping(fixed(v, 4));
}

void ProfilerDebugView::process() {
    if (!memgraph) return;
    const auto figures = memory();
    const double u = figures[0];
    const double c = figures[2];
    const double l = figures[3];
    // The figures are read in the order 0, 2, 3, 1 so that each graph's colour matches its line in
    // the label.
    const double r = figures[1];
    update_graph(*memgraph, u);
    update_graph(*memgraph2, c);
    update_graph(*memgraph3, l);
    update_graph(*memgraph4, r);
    using loom::text::number;
    const std::string unit = unit_of(byte_level(u));
    memtext->set_text("(y axis) " + number(memgraph->max) + " " + unit + "\n" +
                      "usage/pink: " + number(memgraph->ping) + " " + unit + "  |  " +
                      "current/blue: " + number(memgraph2->ping) + " " + unit + "\n" +
                      "large/red: " + number(memgraph3->ping) + " " + unit + "  |  " +
                      "reserved/green: " + number(memgraph4->ping) + " " + unit + "\n");
}

void ProfilerDebugView::create() {
    const Inspector& inspector = *debug->inspector;
    const pigment::Vector& at = *inspector.get_pos();
    const pigment::Vector& size = *inspector.get_size();
    const double m = margin;
    // The graphs fit inside the inspector: half a margin in from each side, and a margin and a
    // half down from its top.
    auto bounds = pigment::Rectangle::create(at.x() + m * 0.5, at.y() + m * 1.5, size.x() - m,
                                             size.y() - m - m * 1.5);
    memgraph = std::make_unique<ProfilerGraph>("usage");
    memgraph2 = std::make_unique<ProfilerGraph>("current", false);
    memgraph3 = std::make_unique<ProfilerGraph>("large", false);
    memgraph4 = std::make_unique<ProfilerGraph>("reserved", false);
    auto p = pigment::Vector::create(bounds->x(), bounds->h());
    memgraph->color = hex_color(0xf6007b);
    memgraph2->color = hex_color(0x007bf6);
    memgraph3->color = hex_color(0xf6001a, 0.5);
    memgraph4->color = hex_color(0x00f67b, 0.5);
    // create reads history, height and width to lay out the vertices, so these must be set first.
    for (ProfilerGraph* graph : {memgraph.get(), memgraph2.get(), memgraph3.get(), memgraph4.get()}) {
        graph->history = 256;
        graph->height = 48;
        graph->width = bounds->w();
    }
    for (ProfilerGraph* graph : {memgraph.get(), memgraph2.get(), memgraph3.get(), memgraph4.get()}) {
        graph->create();
    }
    for (ProfilerGraph* graph : {memgraph4.get(), memgraph3.get(), memgraph2.get(), memgraph.get()}) {
        graph->set_pos(p);
    }
    // Uses a clone of the palette colour, so lowering its alpha to 0.4 leaves the shared colour
    // unchanged.
    memtext = Text::create(console_text("profiler.memgraph", 999.3, color_normal()->clone(),
                                        pigment::Vector::create(p->x(), p->y() - 48), "1 mb", 12));
    memtext->color->a = 0.4;
}

void ProfilerDebugView::show() {
    for (const auto& [name, section] : lists()) {
        // Sections hidden with hide_item stay hidden. A section created while the view is shown
        // stays hidden until the next show.
        if (!section->hidden) section->bar->show();
    }
    for (ProfilerGraph* graph : {memgraph.get(), memgraph2.get(), memgraph3.get(), memgraph4.get()}) {
        if (graph) graph->show();
    }
    if (memtext) memtext->set_visible(true);
    setup = true;
    DebugView::show();
}

void ProfilerDebugView::hide() {
    for (const auto& [name, section] : lists()) section->bar->hide();
    for (ProfilerGraph* graph : {memgraph.get(), memgraph2.get(), memgraph3.get(), memgraph4.get()}) {
        if (graph) graph->hide();
    }
    if (memtext) memtext->set_visible(false);
    DebugView::hide();
}

}  // namespace kiln::debug
