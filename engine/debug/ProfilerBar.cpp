/*
 * Draws one profiler section as a row: a dark background box, a coloured bar inset by one unit,
 * the section's ProfilerGraph to its right and a label beyond that. set_value scales the bar and
 * feeds the graph, set_text rewrites the label, and set_pos lays all four parts out from one
 * corner. A new row starts hidden.
 */
#include "engine/debug/ProfilerBar.h"

#include "engine/Text.h"
#include "engine/debug/DebugView.h"
#include "engine/debug/ProfilerDebugView.h"
#include "platform/text/Number.h"
#include "render/Transform.h"

namespace kiln::debug {

ProfilerBar::ProfilerBar(std::string name_, std::optional<double> max_, pigment::ColorPtr color)
    : graph(std::make_unique<ProfilerGraph>(name_)), name(std::move(name_)) {
    graph->create();
    if (max_) graph->set_max(*max_);
    text_item = Text::create(console_text("profiler.text." + name, 999.3, color,
                                          pigment::Vector::create(0, 0), "", height * 1.8));
    bg_geometry = console_box(0x090909, 999.3, 0, 0, graph->width, graph->height);
    bar_geometry = console_box(0, 999.33, 1, 1, graph->width - 2, graph->height - 2);
    bar_geometry->set_color(color);
    hide();
}

void ProfilerBar::hide() {
    visible = false;
    bar_geometry->set_visible(false);
    bg_geometry->set_visible(false);
    text_item->set_visible(false);
    graph->hide();
}

void ProfilerBar::show() {
    visible = true;
    bar_geometry->set_visible(true);
    bg_geometry->set_visible(true);
    text_item->set_visible(true);
    graph->show();
}

double ProfilerBar::set_value(double seconds) {
    const double ms = seconds * 1000;
    graph->set_ping(ms);
    if (visible) {
        const double w = graph->width;
        const double h = graph->height;
        // Against max 16.7 ms, 2 ms gives pc 0.1198, a green bar about a tenth wide. Under 0.005
        // the bar keeps a green sliver of 0.005, and above 1 it stops at full width.
        const double pc = fixed(ms, 4) / max;
        double fraction = pc;
        pigment::ColorPtr shade = ProfilerDebugView::color_normal();
        if (pc < 0.005) {
            fraction = 0.005;
            shade = ProfilerDebugView::color_green();
        } else if (pc > 1) {
            fraction = 1;
        } else if (pc < 0.15) {
            shade = ProfilerDebugView::color_green();
        }
        bar_geometry->set_color(shade);
        bar_geometry->resize_xy((w - 2) * fraction, h - 2);
    }
    value = seconds;
    return value;
}

pigment::VectorPtr ProfilerBar::set_pos(pigment::VectorPtr v) {
    const double w = graph->width;
    const double h = graph->height;
    bg_geometry->transform->set_pos(v);
    bar_geometry->transform->set_pos(pigment::Vector::create(v->x() + 1, v->y() + 1));
    // The label starts 10 units past twice the bar width, beyond the graph, which begins one width
    // plus 2 to the right.
    text_item->set_pos(pigment::Vector::create(v->x() + 2 * w + 10, v->y() - 6));
    graph->set_pos(pigment::Vector::create(v->x() + w + 2, v->y() + 4 - h, v->z()));
    pos = std::move(v);
    return pos;
}

const std::string& ProfilerBar::set_text(const std::string& s) {
    // For a section named update with graph max 16.66, the label reads "update (16.66ms) | 2.1ms".
    text_item->set_text(name + " (" + loom::text::number(graph->max) + "ms) | " + s + "ms");
    text = s;
    return text;
}

}  // namespace kiln::debug
