/*
 * Builds two console texts: the renderer's figures with one block per batcher on the left, and
 * every cached resource grouped by kind, with counts and approximate sizes, on the right. While
 * visible, process recomputes the figures on each call and reformats the left text only when they
 * differ. Resource events and show rebuild the right text through refresh. A text taller than the
 * inspector area scrolls up and back on its own through a repeating tween. reset_tween restarts
 * that tween whenever sizes change, and mouse wheel scrolling, resize and hide stop it. hide_debug
 * decides whether the console's own batcher is taken out of the figures.
 */
#include "engine/debug/StatsDebugView.h"

#include <cmath>
#include <functional>
#include <vector>

#include "engine/Debug.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "engine/KeyEvent.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/debug/Inspector.h"
#include "engine/resource/AudioResource.h"
#include "engine/resource/TextResource.h"
#include "platform/systems/assets/AssetText.h"
#include "platform/text/Number.h"
#include "platform/types/AudioData.h"
#include "render/Batcher.h"
#include "render/Rectangle.h"
#include "render/Renderer.h"
#include "render/RendererStats.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/VectorValues.h"
#include "render/common/Utils.h"
#include "utilities/tween/Animate.h"
#include "utilities/tween/Record.h"
#include "utilities/tween/actuators/GenericActuator.h"
#include "utilities/tween/easing/Linear.h"

namespace kiln::debug {

namespace {

constexpr int32_t key_2 = 50;
// The automatic scrolling: a rest at each end, then a linear move.
constexpr double scroll_rest = 4;
constexpr double scroll_move = 8;

// Stops the tweens of the text's position; they complete, so the text stands where the
// scrolling would end.
void stop_scroll(const std::shared_ptr<Text>& text) {
    if (!text) return;
    tween::Animate::stop(pigment::VectorValues::of(text->get_pos()), nullptr, true, true);
}

std::string size_text(int32_t bytes) {
    // Without Kiln::utils the size is shown as a bare number.
    return Kiln::utils ? Kiln::utils->bytes_to_string(bytes) : loom::text::number(bytes);
}

std::string count(int32_t value) {
    return std::to_string(value);
}

void set_dirty(const std::shared_ptr<Text>& text) {
    // Marks the geometry for redraw after its text or position changed. A text without geometry is
    // left alone.
    if (text && text->geometry) text->geometry->set_dirty(true);
}

// What the sound entries show of a sound: its source's data and duration. A source whose
// data is already gone shows the short entry.
std::optional<SoundFigures> sound_figures(const resource::AudioResource& sound) {
    // The caller checks that sound.source is set before calling.
    const auto& source = *sound.source;
    if (!source.data) return std::nullopt;
    const loom::types::AudioData& a = *source.data;
    std::optional<int32_t> format;
    // The format is passed on as its integer so sound_entry can name it.
    if (a.format) format = static_cast<int32_t>(*a.format);
    return SoundFigures{a.is_stream, static_cast<double>(a.length), a.channels,
                        static_cast<double>(a.rate), format, source.duration()};
}

}  // namespace

StatsDebugView::StatsDebugView(Debug* debug_) : DebugView(debug_) {
    set_name("Statistics");
}

std::string StatsDebugView::get_resource_stats_string() const {
    // Shows "null" when there is no resource cache.
    return Kiln::resources ? Kiln::resources->stats.toString() : std::string("null");
}

std::string StatsDebugView::get_batcher_info(const pigment::Batcher& b) const {
    // One indented block per batcher, with its layer and figures read straight from the batcher.
    return "  " + b.name + " (enabled " + (b.enabled ? "true" : "false") + ", layer " +
           count(b.get_layer()) + ")\n" + "    max verts/batch: " + count(b.max_verts) + "\n" +
           "    verts: " + count(b.vert_count) + "\n" + "    visible geom: " +
           count(b.visible_count) + "\n" + "    draw calls: " + count(b.draw_calls) + "\n" +
           "    batched: " + count(b.dynamic_batched_count) + "\n" + "    static: " +
           count(b.static_batched_count) + "\n" + "    shader: " +
           (b.shader ? b.shader->id : std::string("none")) + "\n";
}

std::string StatsDebugView::get_render_stats_string() const {
    std::string blocks;
    // The console's own batcher gets a block only while hide_debug is off. The renderer's non-null
    // batchers follow in their order.
    if (!hide_debug && debug->batcher) blocks += get_batcher_info(*debug->batcher);
    if (Kiln::renderer) {
        for (const auto& b : Kiln::renderer->batchers) {
            if (b) blocks += get_batcher_info(*b);
        }
    }
    const RenderFigures& s = render_stats;
    // The figures are whatever update_render_stats last stored, so before the first process they
    // are render_stats' initial values.
    return "Renderer Statistics\n\ntotal geometry : " + count(s.geometry_count) + "\n" +
           "visible geometry : " + count(s.visible_count) + "\n" +
           "dynamic batch count : " + count(s.dynamic_batched_count) + "\n" +
           "static batch count : " + count(s.static_batched_count) + "\n" +
           "total draw calls : " + count(s.draw_calls) + "\n" +
           "total vert count : " + count(s.vert_count) + "\n" + "batchers : " +
           count(s.batchers) + "\n" + blocks;
}

std::string StatsDebugView::sound_entry(const std::string& id, int32_t ref,
                                        const std::optional<SoundFigures>& figures,
                                        int32_t& audio_total) {
    // With no figures the entry holds just the id and the reference count.
    if (!figures) return id + " • " + count(ref) + "\t\n";
    const SoundFigures& a = *figures;
    std::string e = a.is_stream ? "STREAM •" : "";
    e += " " + id + " • " + count(ref) + "\t\n";
    // Only non-streamed sounds add their length to the audio total. A stream shows no size.
    if (!a.is_stream) {
        const int32_t length = loom::text::to_int32(a.length);
        e += "~" + size_text(length);
        audio_total += length;
    }
    e += " " + count(a.channels) + "ch";
    // The rate is shown in kHz, cut to one decimal: 44100 gives trunc(441) / 10 = 44.1.
    e += " " + loom::text::number(std::trunc(a.rate / 1000 * 10) / 10) + "khz";
    std::string format = "null";
    if (a.format) {
        static const char* names[] = {"af_unknown", "af_custom", "af_ogg", "af_wav", "af_pcm"};
        // Values 0 to 4 take their name from the table. Any other value is shown as its number.
        format = *a.format >= 0 && *a.format <= 4 ? names[*a.format] : count(*a.format);
    }
    e += " " + format;
    // The duration is cut to four decimals: 2.123456 becomes 2.1234.
    e += " " + loom::text::number(std::trunc(a.duration * 10000) / 10000) + "s";
    e += "\t\t\n\n";
    return e;
}

std::string StatsDebugView::get_resource_list() const {
    using resource::ResourceType;
    // The enum indexes both `entries` and `headings`, so the headings must stay in this order.
    enum Section { bytes, text, json, texture, rtt, font, shader, audio, sections };
    std::vector<std::string> entries(sections);
    int32_t text_bytes = 0;
    int32_t texture_bytes = 0;
    int32_t rtt_bytes = 0;
    int32_t audio_bytes = 0;
    // Without a cache the list is empty.
    if (!Kiln::resources) return "";
    const Resources& cache = *Kiln::resources;
    for (const auto& [key, r] : cache.cache) {
        if (!r) continue;
        // Every entry ends with the id and the reference count.
        const std::string tail = r->id + " • " + count(r->ref) + "\t\n";
        switch (r->resource_type) {
            case ResourceType::bytes:
                entries[bytes] += tail;
                break;
            case ResourceType::json:
                entries[json] += tail;
                break;
            case ResourceType::font:
                entries[font] += tail;
                break;
            case ResourceType::text: {
                int32_t len = 0;
                // The size is the length of the loaded text. A text resource without an asset or
                // text counts as 0.
                if (auto* t = dynamic_cast<const resource::TextResource*>(r.get())) {
                    if (t->asset && t->asset->text) len = static_cast<int32_t>(t->asset->text->size());
                }
                entries[text] += "(~" + size_text(len) + ") " + tail;
                text_bytes += len;
                break;
            }
            case ResourceType::texture:
            case ResourceType::render_texture: {
                // Textures and render textures share this path. The resource type picks both the
                // section and the byte total.
                const auto* t = dynamic_cast<const pigment::Texture*>(r.get());
                // A resource that is not of the expected class adds no entry and no bytes.
                if (!t) break;
                const int32_t mem = loom::text::to_int32(t->memory_use());
                entries[r->resource_type == ResourceType::render_texture ? rtt : texture] +=
                    "(" + count(t->width_actual) + "x" + count(t->height_actual) + " ~" +
                    size_text(mem) + ")    " + tail;
                (r->resource_type == ResourceType::render_texture ? rtt_bytes : texture_bytes) +=
                    mem;
                break;
            }
            case ResourceType::shader: {
                const auto* s = dynamic_cast<const pigment::Shader*>(r.get());
                if (!s) break;
                entries[shader] += "(" + s->vert_id.value_or("null") + ", " +
                                   s->frag_id.value_or("null") + ")    " + tail;
                break;
            }
            case ResourceType::audio: {
                const auto* sound = dynamic_cast<const resource::AudioResource*>(r.get());
                std::optional<SoundFigures> figures;
                // Without a source the sound gets the short entry.
                if (sound && sound->source) figures = sound_figures(*sound);
                entries[audio] += sound_entry(r->id, r->ref, figures, audio_bytes);
                break;
            }
            // Other resource types are left out of the list.
            default:
                break;
        }
    }
    const ResourceStats& stats = cache.stats;
    // The header's size adds only these four totals. Bytes, JSON, fonts and shaders carry no size.
    const int32_t total = rtt_bytes + texture_bytes + text_bytes + audio_bytes;
    std::string out =
        "Resource list (" + count(stats.total) + " • ~" + size_text(total) + ")\n\n";
    struct Heading {
        const char* text;
        int32_t counted;
        const int32_t* bytes;
    };
    // Counts come from the cache's stats rather than from the entries made above. Only sections
    // with a byte total show a size.
    const Heading headings[sections] = {
        {"Bytes (", stats.bytes, nullptr},          {"\nText (", stats.texts, &text_bytes},
        {"\nJSON (", stats.jsons, nullptr},         {"\nTexture (", stats.textures, &texture_bytes},
        {"\nRenderTexture (", stats.rtt, &rtt_bytes}, {"\nFont (", stats.fonts, nullptr},
        {"\nShader (", stats.shaders, nullptr},     {"\nAudio (", stats.audios, &audio_bytes},
    };
    for (int k = 0; k < sections; ++k) {
        out += headings[k].text + count(headings[k].counted);
        if (headings[k].bytes) out += " • ~" + size_text(*headings[k].bytes);
        out += ")\n";
        // An empty section shows a dash.
        out += entries[k].empty() ? "-\t\n" : entries[k];
    }
    return out;
}

void StatsDebugView::refresh() {
    if (resource_list_text) {
        resource_list_text->set_text(get_resource_list());
        set_dirty(resource_list_text);
    }
    // A new list can change the text's height, so the scrolling restarts from the top with the new
    // extent.
    reset_tween();
}

void StatsDebugView::update_render_stats() {
    const pigment::Batcher* d = debug->batcher.get();
    // Without a debug batcher both debug counts are 0.
    debug_geometry_count = d && d->geometry ? static_cast<int32_t>(d->geometry->size()) : 0;
    debug_draw_call_count = d ? d->draw_calls : 0;
    // Without renderer stats, render_stats keeps its last values.
    if (!Kiln::renderer || !Kiln::renderer->stats) return;
    const pigment::RendererStats& s = *Kiln::renderer->stats;
    RenderFigures& r = render_stats;
    // Example: with hide_debug on, 5 renderer batchers show as 5 + 1 - 1 = 5, and 20 draw calls
    // less the debug batcher's 3 show as 17.
    r.batchers = s.batchers + 1;
    r.geometry_count = s.geometry_count;
    r.visible_count = s.visible_count;
    r.dynamic_batched_count = s.dynamic_batched_count;
    r.static_batched_count = s.static_batched_count;
    r.draw_calls = s.draw_calls;
    r.vert_count = s.vert_count;
    // The debug batcher's own figures come off only when it exists.
    if (hide_debug && d) {
        r.batchers -= 1;
        r.geometry_count -= debug_geometry_count;
        r.visible_count -= d->visible_count;
        r.dynamic_batched_count -= d->dynamic_batched_count;
        r.static_batched_count -= d->static_batched_count;
        r.draw_calls -= debug_draw_call_count;
        r.vert_count -= d->vert_count;
    }
}

void StatsDebugView::process() {
    if (!visible) return;
    update_render_stats();
    // Comparing first keeps the left text from being rebuilt and redrawn when nothing moved.
    if (last_render_stats != render_stats) {
        last_render_stats = render_stats;
        refresh_render_stats();
    }
}

void StatsDebugView::refresh_render_stats() {
    if (!visible || !render_stats_text) return;
    render_stats_text->set_text(get_render_stats_string());
    // The text is locked and then marked dirty so that the new text is still drawn.
    render_stats_text->set_locked(true);
    set_dirty(render_stats_text);
}

void StatsDebugView::toggle_debug_stats() {
    // Nothing is redrawn here. The change shows on the next process whose figures differ from the
    // last ones.
    hide_debug = !hide_debug;
}

void StatsDebugView::onkeydown(const KeyEvent& e) {
    if (e.keycode == key_2 && visible) toggle_debug_stats();
}

void StatsDebugView::create() {
    auto font = Kiln::renderer ? Kiln::renderer->font : nullptr;
    auto left = console_text("debug.render.stats", 999.3, hex_color(0xf6007b),
                             pigment::Vector::create(0, 0), get_render_stats_string(), font_size);
    left.font = font;
    render_stats_text = Text::create(std::move(left));
    auto right = console_text("debug.resource.stats", 999.3, hex_color(0xf6007b),
                              pigment::Vector::create(0, 0), "", font_size * 0.9);
    right.font = font;
    right.align = 1;
    resource_list_text = Text::create(std::move(right));
    if (render_stats_text->geometry) render_stats_text->geometry->id = "debug.render.stats.geometry";
    if (resource_list_text->geometry) {
        resource_list_text->geometry->id = "debug.resource.stats.geometry";
    }
    resize();
    if (Kiln::resources) {
        // The handler holds the view weakly, so the subscription keeps no view alive, and it
        // refreshes only while the view is visible.
        std::weak_ptr<DebugView> weak = weak_from_this();
        Kiln::resources->on(ResourceEvent::any,
                            Resources::Handler(weak, "refresh", [weak](const std::any&) {
                                auto self = weak.lock();
                                if (self && self->visible) self->refresh();
                            }));
    }
}

void StatsDebugView::resize() {
    if (!render_stats_text || !resource_list_text) return;
    const pigment::Vector& padding = *debug->padding;
    const pigment::Vector& at = *debug->inspector->get_pos();
    const pigment::Vector& size = *debug->inspector->get_size();
    const double m = margin;
    const double top = padding.y() + 1.5 * m;
    // Both texts share one clip rectangle, inset from the inspector's area by half a margin at the
    // sides and 1.5 margins at the top.
    auto clip = pigment::Rectangle::create(at.x() + 0.5 * m, at.y() + 1.5 * m, size.x() - m,
                                           size.y() - 2.5 * m);
    // The scrolling tweens the position vectors about to be replaced: stopped later, it would
    // stop only the new ones' and leave these running for ever.
    stop_tweens();
    // The right text is anchored one margin in from the inspector's right edge, and the left text
    // one margin in from the padding.
    resource_list_text->set_pos(pigment::Vector::create(padding.x() + size.x() - m, top));
    resource_list_text->set_clip_rect(clip);
    set_dirty(resource_list_text);
    render_stats_text->set_pos(pigment::Vector::create(padding.x() + m, top));
    render_stats_text->set_clip_rect(clip);
    // The left text is locked: without the mark it would be drawn where it stood.
    set_dirty(render_stats_text);
    // The new sizes may change how far each text has to scroll.
    reset_tween();
}

void StatsDebugView::onwindowsized(const loom::types::WindowEvent& /*e*/) {
    resize();
}

void StatsDebugView::stop_tweens() {
    stop_scroll(resource_list_text);
    stop_scroll(render_stats_text);
}

void StatsDebugView::reset_tween() {
    // Old tweens are stopped first, so a text never has two running at once.
    stop_tweens();
    if (!render_stats_text || !resource_list_text) return;
    const double m = margin;
    const double available = debug->inspector->get_size()->y() - m;
    const double top = debug->padding->y() + 1.5 * m;
    for (const auto& text : {resource_list_text, render_stats_text}) {
        // Each text goes back to the top before its excess is measured.
        text->get_pos()->set_y(top);
        // Example: available 500 and a text 620 high give excess 120. With margin 32 the tween
        // moves the text to top - 184, two margins past its excess.
        const double excess = text->text_bounds->h() - available;
        // A hidden view does not scroll: `show` starts it again.
        if (excess <= 0 || !visible) continue;
        // Held weakly: the tween runs for ever and must not keep the text alive.
        std::weak_ptr<Text> weak = text;
        // repeat with reflect sends the text back and forth without end. Each update marks its
        // geometry dirty so every step is drawn.
        tween::Animate::tween(pigment::VectorValues::of(text->get_pos()), scroll_move,
                              tween::Record::create({{"y", top - (excess + 2 * m)}}), true)
            ->delay(scroll_rest)
            ->repeat()
            ->reflect()
            ->ease(tween::easing::Linear::get_easeNone())
            ->onUpdate(std::function<void()>([weak] { set_dirty(weak.lock()); }));
    }
}

void StatsDebugView::onmousewheel(const MouseEvent& e) {
    stop_tweens();
    if (!render_stats_text || !resource_list_text) return;
    const double m = margin;
    const double available = debug->inspector->get_size()->y() - m;
    const double top = debug->padding->y() + 1.5 * m;
    const double width = screen_w();
    // The half of the screen under the pointer picks the text. At width 1000, x 600 gives 0.6 and
    // so the right text.
    const auto& text = e.pos->x() / width > 0.5 ? resource_list_text : render_stats_text;
    // The wheel position holds until reset_tween puts both texts back at the top, as refresh,
    // resize and show do.
    scroll_by_wheel(*text, top, available, m, e.y);
    set_dirty(text);
}

void StatsDebugView::show() {
    DebugView::show();
    // refresh rebuilds the resource list, which may have changed while hidden, and restarts the
    // scrolling.
    refresh();
    if (render_stats_text) render_stats_text->set_visible(true);
    if (resource_list_text) resource_list_text->set_visible(true);
}

void StatsDebugView::hide() {
    DebugView::hide();
    if (render_stats_text) render_stats_text->set_visible(false);
    if (resource_list_text) resource_list_text->set_visible(false);
    stop_tweens();
}

}  // namespace kiln::debug
