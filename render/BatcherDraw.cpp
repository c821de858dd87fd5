// The drawing half of the batcher: the walk over its geometry and the ways vertices reach GL.
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <source_location>
#include <string>
#include <utility>

#include "utilities/base/DebugError.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Float32Array.h"
#include "platform/text/Number.h"
#include "render/BatchState.h"
#include "render/Batcher.h"
#include "render/Camera.h"
#include "render/Rectangle.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/RendererStats.h"
#include "render/Shader.h"
#include "render/Uniforms.h"
#include "render/detail/GLBox.h"
#include "render/opengl/GL.h"
#include "render/opengl/GLCalls.h"

namespace pigment {

using geometry::GeometryPtr;
using opengl::GL;
using opengl::GLCalls;

namespace {

// Strip, loop and fan primitives cannot be joined across geometries.
bool drawn_alone(int32_t primitive_type) {
    return primitive_type == GL_LINE_LOOP || primitive_type == GL_LINE_STRIP ||
           primitive_type == GL_TRIANGLE_STRIP || primitive_type == GL_TRIANGLE_FAN;
}

void trace(const std::string& line, std::source_location where = std::source_location::current()) {
    loom::api::Debug::trace(line, {"Batcher", static_cast<int>(where.line()), "pigment.Batcher",
                                   "geometry_batch"});
}

// A view over the first `floats` floats of a stream, sharing its storage.
Batcher::FloatsPtr head(const Batcher::FloatsPtr& list, int32_t floats) {
    return loom::api::buffers::ArrayBufferView::fromBuffer(
        loom::api::buffers::type_float32, list->buffer, list->byteOffset, floats * 4);
}

// Without all three buffers, GL would read the streams from client memory at address 0.
bool has_buffers(const geometry::Geometry& g) {
    return g.vb_pos && g.vb_tcoords && g.vb_colors;
}

// Binds the geometry's own buffers, uploading them only when their floats were refilled.
void bind_own_buffers(geometry::Geometry& g, bool refilled) {
    if (refilled) {
        g.bind_and_upload();
    } else {
        g.bind();
    }
}

void draw_own_buffers(geometry::Geometry& g, bool refilled) {
    bind_own_buffers(g, refilled);
    g.draw();
}

// Draws the geometry's own buffers everywhere but over `hole` (pixels of the viewport GL draws
// through, from its top-left, rounded inwards so that no pixel of the hole's edge is left out):
// up to four scissored draws around it. The scissor box is put back, so the batch state's record
// of it stays true.
void draw_own_buffers_around(geometry::Geometry& g, bool refilled, const Rectangle& hole,
                             const RenderState& gl_state) {
    const double vw = gl_state.last_viewport().w();
    const double vh = gl_state.last_viewport().h();
    const double x0 = std::max(0.0, std::ceil(hole.x()));
    const double y0 = std::max(0.0, std::ceil(hole.y()));
    const double x1 = std::min(vw, std::floor(hole.x() + hole.w()));
    const double y1 = std::min(vh, std::floor(hole.y() + hole.h()));
    if (!(x1 > x0 && y1 > y0)) {
        draw_own_buffers(g, refilled);
        return;
    }
    bind_own_buffers(g, refilled);
    std::array<int32_t, 4> box{};
    GLCalls::GetIntegerv(GL_SCISSOR_BOX, box.data());
    GLCalls::Enable(GL_SCISSOR_TEST);
    const std::array<std::array<double, 4>, 4> around = {{
        {0, 0, vw, y0},
        {0, y1, vw, vh - y1},
        {0, y0, x0, y1 - y0},
        {x1, y0, vw - x1, y1 - y0},
    }};
    for (const auto& [x, y, w, h] : around) {
        if (!(w > 0 && h > 0)) continue;
        const detail::GLBox box = gl_state.box_in_viewport(x, y, w, h);
        GLCalls::Scissor(box.x, box.y, box.w, box.h);
        g.draw();
    }
    GLCalls::Disable(GL_SCISSOR_TEST);
    GLCalls::Scissor(box[0], box[1], box[2], box[3]);
}

// The walk reads a few small objects per vertex, scattered over the heap. Geometry further
// ahead is asked for one pointer deeper at each step, so that what a geometry needs has arrived
// when its turn comes. Only loads; nothing here changes or keeps anything.
// A hint to load the line at `p`; an invalid address is harmless. Written as an instruction
// because g++ drops the builtin form in this walk.
inline void prefetch(const void* p) {
#if defined(__x86_64__)
    asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
    __builtin_prefetch(p);
#endif
}

template <class T>
inline const void* last_byte(const T* p) {
    return reinterpret_cast<const char*>(p) + sizeof(T) - 1;
}

// The lines of an object's first and last bytes, wherever it starts; null asks for nothing. That
// is all of an object up to 65 bytes; of a larger one a middle line may be left out, which
// measured faster than asking for it.
template <class T>
inline void prefetch_object(const T* p) {
    static_assert(sizeof(T) <= 128, "larger objects need more lines");
    if (!p) return;
    prefetch(p);
    prefetch(last_byte(p));
}

// Every line of an object, however large; null asks for nothing.
template <class T>
inline void prefetch_lines(const T* p) {
    if (!p) return;
    const auto* bytes = reinterpret_cast<const char*>(p);
    for (size_t at = 0; at < sizeof(T); at += 64) prefetch(bytes + at);
    prefetch(last_byte(p));
}

void prefetch_ahead(const std::vector<GeometryPtr>& order, size_t at) {
    // The first vertices of a large geometry are enough to start it.
    constexpr size_t most = 16;
    auto ahead = [&order, at](size_t steps) -> const geometry::Geometry* {
        return at + steps < order.size() ? order[at + steps].get() : nullptr;
    };
    // The order itself: its entries are read eight steps ahead, so the line is asked for earlier.
    if (at + 16 < order.size()) prefetch(&order[at + 16]);
    if (const auto* g = ahead(8)) {
        // The fields the walk reads come first in a geometry, over up to three lines wherever it
        // starts; its private flags (locked) sit in its last bytes.
        prefetch(g);
        prefetch(&g->state);
        prefetch(&g->object_space);
        prefetch(last_byte(g));
        prefetch(reinterpret_cast<const char*>(last_byte(g)) - 63);
    }
    if (const auto* g = ahead(6)) {
        // The list's pointers to its first vertices.
        const auto* first = static_cast<const char*>(g->vertices.data());
        const size_t bytes = std::min(g->vertices.size(), most) * sizeof(geometry::VertexPtr);
        for (size_t at_byte = 0; at_byte < bytes; at_byte += 64) prefetch(first + at_byte);
        if (bytes != 0) prefetch(first + bytes - 1);
        // The transform's fields that its clean reads lie all over it.
        prefetch_lines(g->transform.get());
        prefetch_object(g->state.get());
    }
    if (const auto* g = ahead(4)) {
        for (size_t i = 0; i < g->vertices.size() && i < most; ++i)
            prefetch_object(g->vertices.get(i));
    }
    if (const auto* g = ahead(2)) {
        for (size_t i = 0; i < g->vertices.size() && i < most; ++i) {
            if (const geometry::Vertex* v = g->vertices.get(i)) {
                prefetch_object(v->pos.get());
                prefetch_object(v->uv.get());
                prefetch_object(v->color.get());
            }
        }
    }
    if (const auto* g = ahead(1)) {
        // Raw reads: a copy of each vertex's pointer would cost two atomic counts.
        for (size_t i = 0; i < g->vertices.size() && i < most; ++i) {
            const geometry::Vertex* v = g->vertices.get(i);
            if (v && v->uv) prefetch_object(v->uv->uv0.get());
        }
    }
}

}  // namespace

void Batcher::batch(bool keep_immediate) {
    dynamic_batched_count = static_batched_count = visible_count = 0;
    pos_floats = tcoord_floats = color_floats = normal_floats = 0;
    // A destroyed batcher has nothing to walk.
    if (!geometry) return;

    // Code run from inside the walk (transform handlers, the trace output) may let go of the
    // batcher, destroy or empty it, or drop any of its geometry. The batcher and the walk's
    // state are held; after each step the walk asks what is left.
    const BatcherPtr self = shared_from_this();
    state = BatchState::create(*this);
    const BatchStatePtr walk_state = state;
    auto flush_last = [this, &walk_state] {
        if (pos_floats != 0)
            submit_current_vertex_list(walk_state->last_geom_state->primitive_type());
    };

    // Cleared however the walk ends, a failed check included.
    struct Walking {
        Batcher& batcher;
        explicit Walking(Batcher& b) : batcher(b) { batcher.walking_ = true; }
        ~Walking() {
            batcher.walking_ = false;
            if (batcher.order_stale_) batcher.order_.clear();
        }
    } walking(*this);
    const std::vector<GeometryPtr>& order = walk_order();
    const GeometryPtr* last = nullptr;
    for (size_t at = 0; at < order.size(); ++at) {
        prefetch_ahead(order, at);
        const GeometryPtr& g = order[at];
        if (!g || g->dropped) continue;
        // Membership changed by code run from inside this walk: what has left is not drawn.
        if (order_stale_ && (!geometry || !g->key || geometry->find(g->key) != g)) continue;
        last = &g;

        bool changed = walk_state->update(*g);
        if (changed) flush_last();
        walk_state->activate(*this);

        if (!g->visible || g->buffer_based) continue;

        const int32_t primitive = g->state->primitive_type();
        const bool locked = g->get_locked();
        if (locked) {
            flush_last();
            if (!g->vertices.empty()) submit_static_geometry(g);
        } else if (geometry_batch(g) && drawn_alone(primitive)) {
            submit_current_vertex_list(primitive);
        }
        // Destroyed meanwhile: the walk ends; dropped: the geometry counts for nothing.
        if (!geometry) break;
        if (g->dropped) continue;

        ++visible_count;
        if (!locked && !drawn_alone(primitive)) ++dynamic_batched_count;
        vert_count += static_cast<int32_t>(g->vertices.size());

        if (!keep_immediate && g->immediate) {
            g->dropped = true;
            dropped.push_back(g);
        }
    }

    if (!geometry) {
        // Its streams went with it: what they held is not drawn.
        pos_floats = tcoord_floats = color_floats = normal_floats = 0;
    } else if (pos_floats != 0) {
        if (last && !(*last)->dropped) {
            walk_state->update(**last);
            walk_state->activate(*this);
            flush_last();
        } else {
            // The vertices pending were all taken in the state still in force.
            submit_current_vertex_list(walk_state->geom_state->primitive_type());
        }
    }
    walk_state->deactivate(*this);
    state = nullptr;
    prune();
}

void Batcher::draw(bool keep_immediate) {
    draw_calls = 0;
    vert_count = 0;
    // Handlers may let go of the batcher or destroy it: it stays alive for the whole draw, and
    // once destroyed draws nothing more. (Its emitter, freed by a destroy, ends that dispatch.)
    const BatcherPtr self = shared_from_this();
    if (emitter) emitter->emit(event_before_draw, self);
    if (!geometry) return;
    update_view();
    batch(keep_immediate);
    if (emitter) emitter->emit(event_after_draw, self);
}

void Batcher::update_view() {
    kiln::DebugError::assert_not_null(view, "view");
    // Held: bringing the camera up to date runs its transform's handlers, which may let go of
    // it or destroy this batcher (which then sets no viewport).
    const std::shared_ptr<Camera> camera = view;
    camera->process();
    if (!renderer) return;
    const RectanglePtr& viewport = camera->get_viewport();
    Renderer::state_of(renderer).viewport(viewport->x(), viewport->y(), viewport->w(),
                                          viewport->h());
}

bool Batcher::geometry_batch(const GeometryPtr& g) {
    const auto n = static_cast<int32_t>(g->vertices.size());
    if (n > max_verts) {
        g->set_locked(true);
        // Refilled every time it is drawn.
        g->dirty_based = false;
        trace("  i / batcher / WARNING batcher `" + name + "` trying to batch a geometry `" + g->id +
              "` that has more verts than the batcher has preallocated, (" + std::to_string(n) +
              " vs max of " + std::to_string(max_verts) + ")");
        // The trace output may have ended the batcher or the geometry.
        if (!geometry || g->dropped) return false;
        trace("  i / batcher / WARNING geometry has been marked as direct submit, and will be "
              "submitted independently!");
        return false;
    }
    if (pos_floats != 0 && pos_floats / 4.0 + n > max_verts) {
        submit_current_vertex_list(g->state->primitive_type());
    }
    // Cleaning the transform may run handlers that destroy this batcher: its streams are held
    // then. What a dropped geometry or a destroyed batcher leaves is not counted.
    std::array<FloatsPtr, 3> held;
    if (g->transform && g->transform->may_call_out()) held = {pos_list, tcoord_list, color_list};
    g->batch(pos_floats, tcoord_floats, color_floats, normal_floats, *pos_list, *tcoord_list,
             *color_list);
    if (!geometry || g->dropped) return false;
    pos_floats += 4 * n;
    tcoord_floats += 4 * n;
    color_floats += 4 * n;
    normal_floats += 4 * n;
    return true;
}

bool Batcher::submit_current_vertex_list(int32_t primitive_type) {
    if (pos_floats == 0) return false;
    if (pos_floats > max_floats) {
        throw loom::TextError(
            "uh oh, somehow too many floats are being submitted (max:$max_floats, "
            "attempt:$pos_floats).");
    }
    submit_buffers(primitive_type, *head(pos_list, pos_floats), *head(tcoord_list, tcoord_floats),
                   *head(color_list, color_floats));
    pos_floats = tcoord_floats = color_floats = normal_floats = 0;
    return true;
}

void Batcher::submit_buffers(int32_t primitive_type, const Floats& pos, const Floats& tcoords,
                             const Floats& colors, const Floats*) {
    const std::array<std::pair<const Floats*, uint32_t>, 3> streams = {{
        {&pos, vert_attribute},
        {&tcoords, tcoord_attribute},
        {&colors, color_attribute},
    }};
    std::array<opengl::GLBuffer, 3> buffers;
    for (auto& buffer : buffers) buffer = opengl::GLBuffer::create(GL::createBuffer());
    for (size_t i = 0; i < streams.size(); ++i) {
        const auto& [floats, location] = streams[i];
        GLCalls::BindBuffer(GL_ARRAY_BUFFER,
                            static_cast<uint32_t>(opengl::GLBuffer::toInt(buffers[i])));
        GLCalls::VertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        GLCalls::BufferData(GL_ARRAY_BUFFER, floats->byteLength, floats->data(), GL_STREAM_DRAW);
    }
    GLCalls::DrawArrays(static_cast<uint32_t>(primitive_type), 0,
                        loom::text::to_int32(pos.length * 0.25));
    for (const auto& buffer : buffers) GL::deleteBuffer(buffer);
    ++draw_calls;
}

bool Batcher::submit_static_geometry(const GeometryPtr& g) {
    if (g->vertices.empty() || !has_buffers(*g)) return false;
    // Refilling cleans the transform, whose handlers may drop the geometry or end the batcher.
    const bool refilled = g->update_buffers();
    if (g->dropped || !geometry) return false;
    const bool unblended = g->opaque && renderer && renderer->blending_keeps_opaque();
    if (unblended) GLCalls::Disable(GL_BLEND);
    if (g->covered && renderer && state && !state->is_clipping) {
        draw_own_buffers_around(*g, refilled, *g->covered, Renderer::state_of(renderer));
    } else {
        draw_own_buffers(*g, refilled);
    }
    if (unblended) GLCalls::Enable(GL_BLEND);
    ++static_batched_count;
    ++draw_calls;
    g->set_dirty(false);
    return true;
}

void Batcher::submit_geometry(const GeometryPtr& g, const std::shared_ptr<Shader>& s) {
    kiln::DebugError::assert_not_null(g, "_geom");
    kiln::DebugError::assert_that(g->buffer_based, "_geom.buffer_based",
                                  "Only buffer based geometry can be submitted directly");
    if (!g->visible) return;

    std::shared_ptr<Shader> chosen = shader ? shader : s ? s : g->state->shader();
    // A state without a shader draws with the default program for its texturing.
    if (!chosen) chosen = Renderer::default_shader(g->state->texture() != nullptr);
    apply_default_uniforms(*chosen);
    chosen->activate();
    // A store nobody has written to has nothing to send.
    if (g->uniforms.holds()) g->uniforms->apply();

    if (!has_buffers(*g)) return;
    // Refilling cleans the transform, whose handlers may drop the geometry.
    const bool refilled = g->update_buffers();
    if (g->dropped) return;
    draw_own_buffers(*g, refilled);

    RendererStats& stats = *renderer->stats;
    ++stats.geometry_count;
    ++stats.visible_count;
    ++stats.draw_calls;
    stats.vert_count += static_cast<int32_t>(g->vertices.size());
}

void Batcher::apply_default_uniforms(Shader& s) const {
    if (s.no_default_uniforms) return;
    kiln::DebugError::assert_not_null(view, "batcher.view");
    s.set_matrix4_arr("projectionMatrix", view->proj_arr);
    s.set_matrix4_arr("modelViewMatrix", view->view_inverse_arr);
}

}  // namespace pigment
