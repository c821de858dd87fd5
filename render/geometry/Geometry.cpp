/*
 * Keeps a vertex list, a GeometryState, a Transform and the key batchers sort by. construct
 * reserves a unique uuid, writes every default back into the options, builds the key and may add
 * the geometry to a batcher. Changes to primitive type, texture, shader, depth or clip wait in a
 * lazily made Rare record until refresh, which takes the geometry out of each batcher, applies
 * them to the state, renews the key and adds it back. Vertex data leaves through a batcher's float
 * streams or through the geometry's own buffers via update_buffers and bind_and_upload; drop frees
 * all of it and sets dropped, which the write paths check after any step that may run handlers.
 */
#include "render/geometry/Geometry.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <source_location>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "utilities/base/DebugError.h"
#include "render/common/Utils.h"
#include "platform/Loom.h"
#include "platform/ProcessState.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Float32Array.h"
#include "platform/text/Number.h"
#include "platform/types/Json.h"
#include "render/Batcher.h"
#include "render/Services.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/Uniforms.h"
#include "render/opengl/GL.h"
#include "render/opengl/GLCalls.h"

namespace pigment::geometry {

using loom::api::buffers::Float32Array;
using opengl::GLCalls;

namespace {

// Creation numbers: the first geometry of the process gets 0.
int32_t sequence_key = -1;

// The uuids of the geometry that is not dropped. A batcher's tree takes two
// keys with one uuid for one entry, so a drawn id that is in use is drawn again.
std::unordered_set<std::string>& live_uuids() {
    // Never destroyed: geometry held by other statics may outlive any static set.
    static auto* uuids = new std::unordered_set<std::string>();
    return *uuids;
}

// Registered during static initialisation: a process reset numbers the next geometry 0 again and
// forgets every live uuid.
const bool registered = (loom::ProcessState::on_reset([] {
                             sequence_key = -1;
                             live_uuids().clear();
                         }),
                         true);

// Inserting both tests and reserves the id, so a clash draws another; utils must exist or the
// assertion fires.
std::string fresh_uuid() {
    kiln::DebugError::assert_not_null(Services::utils, "Kiln.utils");
    std::string uuid;
    do {
        uuid = Services::utils->uniqueid();
    } while (!live_uuids().insert(uuid).second);
    return uuid;
}

// Where four floats for each of `count` vertices start, or null when they do
// not all fit in the stream's buffer: one range check for the whole geometry.
uint8_t* stream_room(const Geometry::Floats& stream, int32_t start, size_t count) {
    // start counts floats and byteOffset bytes; each vertex takes 16 bytes. Example: offset 0,
    // start 8 and three vertices need bytes 32 to 80, so a 64-byte buffer gives null.
    const int64_t first = stream.byteOffset + static_cast<int64_t>(start) * 4;
    const int64_t bytes = static_cast<int64_t>(count) * 16;
    if (!stream.buffer || start < 0 || first < 0 || first + bytes > stream.buffer->byteLength())
        return nullptr;
    return stream.buffer->data() + first;
}

// The single conversion of the buffers, inline for values in range.
float single(double value) {
    // A static_cast of a double beyond float's range is undefined in C++; those values, and NaN,
    // whose fabs compares false, go through the buffers' own conversion.
    return std::fabs(value) <= std::numeric_limits<float>::max()
               ? static_cast<float>(value)
               : loom::api::buffers::to_float(value);
}

void put4(uint8_t* out, double a, double b, double c, double d) {
    const float values[4] = {single(a), single(b), single(c), single(d)};
    // memcpy writes the floats without assuming out is float-aligned.
    std::memcpy(out, values, sizeof values);
}

std::string flag(bool value) {
    return value ? "true" : "false";
}

}  // namespace

GeometryPtr Geometry::create(GeometryOptions& options) {
    // One allocation for the geometry and its count.
    struct Made : Geometry {};
    GeometryPtr geometry = std::make_shared<Made>();
    // construct may add the geometry to a batcher through shared_from_this, so it runs only once
    // the shared pointer owns it.
    geometry->construct(options);
    return geometry;
}

GeometryPtr Geometry::create(GeometryOptions&& options) {
    return create(options);
}

Geometry::~Geometry() {
    // A geometry that was never dropped leaves its uuid behind otherwise.
    if (!dropped) release_uuid();
}

void Geometry::construct(GeometryOptions& options) {
    (void)registered;
    // The uuid is reserved before anything else and serves as the id until the options name one.
    uuid = fresh_uuid();
    id = uuid;

    // Both must exist before the clip calls below, which read and write the state.
    state = GeometryState::create();
    transform = Transform::create();

    set_clip_rect(nullptr);
    set_clip(false);

    // Each default is written back into the caller's options, so they show what the geometry was
    // built with.
    if (!options.id) options.id = uuid;
    id = *options.id;
    if (!options.color) options.color = Color::create();
    set_color(options.color);
    if (!options.visible) options.visible = true;
    set_visible(*options.visible);
    if (!options.immediate) options.immediate = false;
    immediate = *options.immediate;
    if (!options.buffer_based) options.buffer_based = false;
    buffer_based = *options.buffer_based;
    if (!options.object_space) options.object_space = false;
    object_space = *options.object_space;
    if (!options.depth) options.depth = state->depth();
    state->set_depth(*options.depth);
    // A missing texture or shader stays null: the default is the state's null.
    state->set_texture(options.texture);
    if (!options.primitive_type) options.primitive_type = state->primitive_type();
    state->set_primitive_type(*options.primitive_type);
    state->set_shader(options.shader);
    // Only the rectangle's values reach the state; the clip flag stays as set above and no Rare
    // record is made.
    if (options.clip_rect) {
        state->set_clip_x(options.clip_rect->x());
        state->set_clip_y(options.clip_rect->y());
        state->set_clip_w(options.clip_rect->w());
        state->set_clip_h(options.clip_rect->h());
    }
    if (!options.pos) options.pos = transform->get_pos();
    transform->set_pos(options.pos);
    if (!options.rotation) options.rotation = transform->get_rotation();
    transform->set_rotation(options.rotation);
    if (!options.scale) options.scale = transform->get_scale();
    transform->set_scale(options.scale);
    if (!options.origin) options.origin = transform->get_origin();
    transform->set_origin(options.origin);
    const bool no_batcher_add = loom::types::is_true(options.no_batcher_add);

    // Wraps like the 32-bit counter it is.
    sequence_key = static_cast<int32_t>(static_cast<uint32_t>(sequence_key) + 1u);
    // The key captures the state as it now stands; later changes reach it only through
    // refresh_key.
    key = std::make_shared<GeometryKey>();
    key->uuid = uuid;
    key->timestamp = loom::Loom::get_timestamp();
    key->sequence = sequence_key;
    key->primitive_type = state->primitive_type();
    key->texture = state->texture();
    key->shader = state->shader();
    key->depth = state->depth();
    key->clip = state->clip();

    transform->id = uuid;
    transform->name = id;

    // Added only after the key is complete: a batcher inserts the geometry under it.
    if (options.batcher && !no_batcher_add) options.batcher->add(shared_from_this());

    // A buffer-based geometry gets its three GL buffers now, marked dirty so the first
    // update_buffers fills them.
    if (buffer_based && !vb_pos) {
        make_vbos();
        set_dirty(true);
    }
}

void Geometry::add(VertexPtr vertex) {
    // A caller building geometry after geometry usually still holds the vertex it adds, so each
    // geometry's last vertex would stay an object of its own until the geometry's first walk.
    // Once this thread adds to another geometry, the caller has let go of the one before's.
    thread_local const Geometry* last_built = nullptr;
    thread_local std::weak_ptr<Geometry> last_built_owner;
    // (A new geometry may sit where the one before was: its expired owner tells them apart.)
    if (last_built != this || last_built_owner.expired()) {
        // The lock fails once that geometry is gone, and then nothing is settled.
        if (GeometryPtr before = last_built_owner.lock()) before->vertices.settle_last();
        last_built = this;
        last_built_owner = weak_from_this();
    }
    vertices.push_back(std::move(vertex));
}

// Removes only the first occurrence, compared by pointer identity.
void Geometry::remove(const VertexPtr& vertex) {
    auto at = std::find(vertices.begin(), vertices.end(), vertex);
    if (at != vertices.end()) vertices.erase(at);
}

// Removes, for each entry of `gone`, one matching occurrence, earliest first, in a single pass.
// Example: vertices A B A C with gone A A C leave B; gone A alone leaves B A C. Entries not
// present stay pending and remove nothing.
void Geometry::remove_each(const std::vector<VertexPtr>& gone) {
    if (gone.empty()) return;
    // How many first occurrences of each vertex are still to go.
    std::unordered_map<const Vertex*, size_t> pending;
    pending.reserve(gone.size());
    for (const VertexPtr& vertex : gone) ++pending[vertex.get()];
    size_t left = gone.size();
    vertices.remove_if([&](const VertexPtr& vertex) {
        // Every requested removal is done: no further lookups.
        if (left == 0) return false;
        auto at = pending.find(vertex.get());
        if (at == pending.end() || at->second == 0) return false;
        --at->second;
        --left;
        return true;
    });
}

void Geometry::write_streams(int32_t pos_start, int32_t tcoord_start, int32_t color_start,
                             const Floats& pos, const Floats& tcoords, const Floats& colors,
                             bool world) {
    // Usually every vertex's colour: asked for now, it arrives while the world matrix is made.
    __builtin_prefetch(color.get());
    // Identity, kept when the transform has no world matrix, in which case positions pass through
    // unchanged.
    std::array<double, 16> e{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (world) {
        // Cleaning may run handlers that drop this geometry or let go of its transform: the
        // transform is held then, and a geometry dropped meanwhile writes nothing.
        const TransformPtr held = transform->may_call_out() ? transform : nullptr;
        const Matrix* m = transform->world_matrix();
        // Returns before writing a single float.
        if (dropped) return;
        // A transform whose world spatial was taken away draws untransformed rather than failing.
        if (m) {
            for (size_t k = 0; k < e.size(); ++k) e[k] = m->elements.get(k);
        }
    }
    vertices.settle();
    const size_t count = vertices.size();
    // Each stream is range-checked once for all its vertices; the raw path runs only when all
    // three fit.
    uint8_t* pos_out = stream_room(pos, pos_start, count);
    uint8_t* tcoord_out = stream_room(tcoords, tcoord_start, count);
    uint8_t* color_out = stream_room(colors, color_start, count);
    if (pos_out && tcoord_out && color_out) {
        for (size_t i = 0; i < count; ++i) {
            const Vertex& vertex = *vertices.get(i);
            const Vector& p = *vertex.pos;
            const TextureCoord& uv = *vertex.uv->uv0;
            const Color& c = *vertex.color;
            double x = p.x(), y = p.y(), z = p.z();
            if (world) {
                // Column-major: the translation sits in e[12], e[13] and e[14]. w is written as it
                // is, so the matrix's fourth row has no effect.
                x = e[0] * p.x() + e[4] * p.y() + e[8] * p.z() + e[12];
                y = e[1] * p.x() + e[5] * p.y() + e[9] * p.z() + e[13];
                z = e[2] * p.x() + e[6] * p.y() + e[10] * p.z() + e[14];
            }
            // Vertex i fills bytes i·16 to i·16 + 15 of each stream.
            put4(pos_out + i * 16, x, y, z, p.w);
            put4(tcoord_out + i * 16, uv.u, uv.v, uv.w, uv.t);
            put4(color_out + i * 16, c.r(), c.g(), c.b(), c.a);
        }
        return;
    }
    // Some stream is too short: element by element, so the range error comes
    // after the floats that fit, as with any other write.
    for (size_t i = 0; i < count; ++i) {
        const Vertex& vertex = *vertices.get(i);
        const Vector& p = *vertex.pos;
        const TextureCoord& uv = *vertex.uv->uv0;
        const Color& c = *vertex.color;
        // The first float index of vertex i, four per vertex.
        const auto at = static_cast<int32_t>(i * 4);
        double x = p.x(), y = p.y(), z = p.z();
        if (world) {
            x = e[0] * p.x() + e[4] * p.y() + e[8] * p.z() + e[12];
            y = e[1] * p.x() + e[5] * p.y() + e[9] * p.z() + e[13];
            z = e[2] * p.x() + e[6] * p.y() + e[10] * p.z() + e[14];
        }
        Float32Array::set(pos, pos_start + at, x);
        Float32Array::set(pos, pos_start + at + 1, y);
        Float32Array::set(pos, pos_start + at + 2, z);
        Float32Array::set(pos, pos_start + at + 3, p.w);
        Float32Array::set(tcoords, tcoord_start + at, uv.u);
        Float32Array::set(tcoords, tcoord_start + at + 1, uv.v);
        Float32Array::set(tcoords, tcoord_start + at + 2, uv.w);
        Float32Array::set(tcoords, tcoord_start + at + 3, uv.t);
        Float32Array::set(colors, color_start + at, c.r());
        Float32Array::set(colors, color_start + at + 1, c.g());
        Float32Array::set(colors, color_start + at + 2, c.b());
        Float32Array::set(colors, color_start + at + 3, c.a);
    }
}

// The unnamed normals start and normals stream are ignored; positions go through the world matrix.
void Geometry::batch(int32_t pos_start, int32_t tcoord_start, int32_t color_start, int32_t,
                     const Floats& pos, const Floats& tcoords, const Floats& colors,
                     const Floats*) {
    write_streams(pos_start, tcoord_start, color_start, pos, tcoords, colors, true);
}

void Geometry::batch_object_space(int32_t pos_start, int32_t tcoord_start, int32_t color_start,
                                  int32_t, const Floats& pos, const Floats& tcoords,
                                  const Floats& colors, const Floats*) {
    // Positions are written as stored, with no transform.
    write_streams(pos_start, tcoord_start, color_start, pos, tcoords, colors, false);
}

// Appends four values per vertex to each vector without clearing them; the normals vector is
// ignored.
void Geometry::batch_into_arrays(std::vector<double>& pos, std::vector<double>& tcoords,
                                 std::vector<double>& colors, std::vector<double>*) {
    // Cleaned once, before the walk over the vertices: its handlers may drop this geometry.
    const TransformPtr held = transform->may_call_out() ? transform : nullptr;
    const Matrix* m = transform->world_matrix();
    if (dropped) return;
    for (const VertexPtr& vertex : vertices) {
        const Vector& p = *vertex->pos;
        // Made on first use: few geometries are ever read back this way.
        VectorPtr& out = rare().final_vert_position;
        if (!out) out = Vector::create();
        out->set(p.x(), p.y(), p.z(), p.w);
        // With no world matrix the stored position is appended unchanged.
        if (m) out->transform(*m);
        pos.insert(pos.end(), {out->x(), out->y(), out->z(), out->w});
        const TextureCoord& uv = *vertex->uv->uv0;
        tcoords.insert(tcoords.end(), {uv.u, uv.v, uv.w, uv.t});
        const Color& c = *vertex->color;
        colors.insert(colors.end(), {c.r(), c.g(), c.b(), c.a});
    }
}

// Changes the transform's own position vector in place rather than giving it a new one.
void Geometry::translate(const Vector& v) {
    const VectorPtr& p = transform->get_pos();
    p->set_xyz(p->x() + v.x(), p->y() + v.y(), p->z() + v.z());
}

bool Geometry::set_visible(bool value) {
    return visible = value;
}

// Every vertex is given this one colour object, so changing it changes all of them; null is
// allowed, as drop passes it.
ColorPtr Geometry::set_color(ColorPtr value) {
    for (const VertexPtr& vertex : vertices) vertex->color = value;
    color = std::move(value);
    return color;
}

bool Geometry::set_locked(bool value) {
    // Set first: upload uses it as the GL usage hint. Locking makes the buffers when there are
    // none; unlocking deletes them.
    buffer_type = value ? static_draw : dynamic_draw;
    if (value && !vb_pos) {
        make_vbos();
        set_dirty(true);
    } else if (!value && vb_pos) {
        destroy_vbos();
    }
    return locked_ = value;
}

bool Geometry::set_dirty(bool value) {
    return dirty_ = value;
}

Geometry::Rare& Geometry::rare() {
    // Made on first need and kept for the geometry's lifetime.
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
}

template <class T>
T Geometry::request(Pending<T> Rare::*pending, T value, const T& current) {
    // A NaN depth always differs.
    if (value != current) {
        // Recorded before refresh, which moves it into the state and renews the key; an equal
        // value makes no record and no refresh.
        rare().*pending = {value, true};
        refresh();
    }
    return value;
}

template <class T, class Setter>
void Geometry::apply(Pending<T> Rare::*pending, Setter set) {
    // No Rare record means nothing was ever requested.
    if (!rare_) return;
    Pending<T>& waiting = (*rare_).*pending;
    if (!waiting.waiting) return;
    // Cleared first so each request is applied once.
    waiting.waiting = false;
    ((*state).*set)(waiting.value);
}

int32_t Geometry::get_primitive_type() const {
    return state->primitive_type();
}

// request refreshes at once when the value differs, so get_primitive_type reads the new value on
// return.
int32_t Geometry::set_primitive_type(int32_t value) {
    return request(&Rare::primitive_type, value, state->primitive_type());
}

std::shared_ptr<Texture> Geometry::get_texture() const {
    return state->texture();
}

std::shared_ptr<Texture> Geometry::set_texture(std::shared_ptr<Texture> value) {
    return request(&Rare::texture, std::move(value), state->texture());
}

std::shared_ptr<Shader> Geometry::get_shader() const {
    return state->shader();
}

std::shared_ptr<Shader> Geometry::set_shader(std::shared_ptr<Shader> value) {
    return request(&Rare::shader, std::move(value), state->shader());
}

double Geometry::get_depth() const {
    return state->depth();
}

double Geometry::set_depth(double value) {
    return request(&Rare::depth, value, state->depth());
}

bool Geometry::get_clip() const {
    return state->clip();
}

bool Geometry::set_clip(bool value) {
    return request(&Rare::clip, value, state->clip());
}

RectanglePtr Geometry::set_clip_rect(RectanglePtr value) {
    if (value) {
        // The flag may refresh the batchers; the rectangle is written straight to the state.
        set_clip(true);
        // The rectangle is not part of the key: no re-sort.
        state->set_clip_x(value->x());
        state->set_clip_y(value->y());
        state->set_clip_w(value->w());
        state->set_clip_h(value->h());
    } else {
        set_clip(false);
    }
    // Clearing needs no Rare record, so none is made just to hold null.
    if (!value && !rare_) return nullptr;
    return rare().clip_rect = std::move(value);
}

void Geometry::refresh() {
    // Held so the geometry survives while each batcher lets go of it.
    GeometryPtr self = shared_from_this();
    // The key is still the one the batchers inserted the geometry under.
    const std::vector<std::weak_ptr<Batcher>> holders = batchers;
    for (const auto& holder : holders) {
        if (BatcherPtr batcher = holder.lock()) batcher->remove(self, false);
    }

    // Depth leaves the state's dirty flag alone; the others set it.
    apply(&Rare::primitive_type, &GeometryState::set_primitive_type);
    apply(&Rare::texture, &GeometryState::set_texture);
    apply(&Rare::shader, &GeometryState::set_shader);
    apply(&Rare::depth, &GeometryState::set_depth);
    apply(&Rare::clip, &GeometryState::set_clip);

    // After the state, before adding back: the batchers insert under the renewed key.
    refresh_key();

    for (const auto& holder : holders) {
        if (BatcherPtr batcher = holder.lock()) batcher->add(self);
    }
}

// The sequence number is kept; the timestamp is renewed, and so is every state field.
void Geometry::refresh_key() {
    key->uuid = uuid;
    key->primitive_type = state->primitive_type();
    key->texture = state->texture();
    key->shader = state->shader();
    key->depth = state->depth();
    key->clip = state->clip();
    key->timestamp = loom::Loom::get_timestamp();
}

// Three empty GL buffers, one per stream; nothing is uploaded until bind_and_upload.
void Geometry::make_vbos() {
    vb_pos = opengl::GLBuffer::create(opengl::GL::createBuffer());
    vb_tcoords = opengl::GLBuffer::create(opengl::GL::createBuffer());
    vb_colors = opengl::GLBuffer::create(opengl::GL::createBuffer());
}

// Does nothing when the buffers exist; otherwise makes them and marks the geometry dirty.
void Geometry::create_vbos() {
    if (vb_pos) return;
    make_vbos();
    set_dirty(true);
}

void Geometry::destroy_vbos() {
    // vb_pos stands for all three: they are made and deleted together.
    if (!vb_pos) return;
    opengl::GL::deleteBuffer(vb_pos);
    opengl::GL::deleteBuffer(vb_tcoords);
    opengl::GL::deleteBuffer(vb_colors);
    vb_pos = vb_tcoords = vb_colors = opengl::GLBuffer();
}

// Four floats per vertex, tightly packed from the start of the buffer; the pointer records
// whichever buffer is bound to GL_ARRAY_BUFFER at the call.
void Geometry::bind_stream(const opengl::GLBuffer& buffer, int32_t attribute) {
    GLCalls::BindBuffer(GL_ARRAY_BUFFER, static_cast<uint32_t>(opengl::GLBuffer::toInt(buffer)));
    GLCalls::VertexAttribPointer(static_cast<uint32_t>(attribute), 4, GL_FLOAT, GL_FALSE, 0,
                                 nullptr);
}

void Geometry::upload(const FloatsPtr& floats) {
    // A null array uploads zero bytes; buffer_type, set by set_locked, is the usage hint.
    GLCalls::BufferData(GL_ARRAY_BUFFER, floats ? floats->byteLength : 0,
                        floats ? floats->data() : nullptr, static_cast<uint32_t>(buffer_type));
}

void Geometry::bind() {
    // Attributes 0, 1 and 2 take positions, texture coordinates and colours; the colour buffer
    // stays bound afterwards.
    bind_pos();
    bind_tcoords();
    bind_colors();
}

void Geometry::bind_pos() {
    bind_stream(vb_pos, 0);
}

void Geometry::bind_tcoords() {
    bind_stream(vb_tcoords, 1);
}

void Geometry::bind_colors() {
    bind_stream(vb_colors, 2);
}

void Geometry::unbind() {
    GLCalls::BindBuffer(GL_ARRAY_BUFFER, 0);
}

void Geometry::bind_and_upload() {
    // Each upload fills the buffer bound just before it.
    bind_pos();
    upload(buffer_pos);
    bind_tcoords();
    upload(buffer_tcoords);
    bind_colors();
    upload(buffer_colors);
}

bool Geometry::update_buffers() {
    // A clean geometry skips the work only when dirty_based is set; otherwise every call rewrites
    // the floats.
    if (!dirty_ && dirty_based) return false;
    const auto count = static_cast<int32_t>(vertices.size());
    // Reallocated only when the vertex count changes: three vertices give three arrays of 12
    // floats.
    if (!buffer_pos || count != prev_count_) {
        buffer_normals = nullptr;
        buffer_pos = Float32Array::create(count * 4);
        buffer_tcoords = Float32Array::create(count * 4);
        buffer_colors = Float32Array::create(count * 4);
        prev_count_ = count;
    }
    // Held: the transform's handlers may drop this geometry, and its buffers with it.
    const FloatsPtr pos = buffer_pos, tcoords = buffer_tcoords, colors = buffer_colors;
    // World space unless object_space is set, written from the start of each array.
    write_streams(0, 0, 0, *pos, *tcoords, *colors, !object_space);
    // Dropped midway: reports no update and leaves dirty as it was.
    if (dropped) return false;
    set_dirty(false);
    return true;
}

void Geometry::draw() {
    // The count comes from the last update_buffers, not the current vertex list.
    int32_t count = buffer_pos ? buffer_pos->length / 4 : 0;
    GLCalls::DrawArrays(static_cast<uint32_t>(state->primitive_type()), 0, count);
}

void Geometry::release_uuid() {
    // Skipped once drop has cleared the uuid.
    if (!uuid.empty()) live_uuids().erase(uuid);
}

void Geometry::drop(bool remove) {
    // Batcher removal comes first, while the key and uuid still hold the values it was inserted
    // under.
    if (remove && added) {
        GeometryPtr self = shared_from_this();
        // Each removal takes its batcher out of `batchers`.
        const std::vector<std::weak_ptr<Batcher>> holders = batchers;
        for (const auto& holder : holders) {
            if (BatcherPtr batcher = holder.lock()) batcher->remove(self);
        }
    }

    key = nullptr;
    // Clears every vertex's colour before the vertices themselves go.
    set_color(nullptr);
    state = nullptr;
    batchers.clear();
    // Before uuid is cleared, or the live set would keep it; the destructor releases nothing
    // afterwards, since dropped is set.
    release_uuid();
    uuid.clear();
    id.clear();
    // The record stays, but its references are let go.
    if (rare_) {
        rare_->texture = {};
        rare_->shader = {};
        rare_->final_vert_position = nullptr;
    }
    vertices.clear();

    if (transform) {
        // Destroyed before the pointer is let go.
        transform->destroy();
        transform = nullptr;
    }
    if (uniforms.holds()) uniforms->destroy();
    uniforms = nullptr;
    destroy_vbos();
    if (buffer_pos) buffer_pos = buffer_tcoords = buffer_colors = buffer_normals = nullptr;
    // Set last; the write paths read it after any call that may run handlers.
    dropped = true;
}

std::string Geometry::key_string() const {
    using loom::text::number;
    // One field per line, with a null texture or shader shown as "null"; the uuid is not included.
    return "ts: " + number(key->timestamp) + "\nsequence: " + std::to_string(key->sequence) +
           "\nprimitive_type: " + std::to_string(key->primitive_type) +
           "\ntexture: " + (key->texture ? key->texture->id : "null") +
           "\nshader: " + (key->shader ? key->shader->id : "null") +
           "\ndepth: " + number(key->depth) + "\nclip: " + flag(key->clip);
}

void Geometry::str() const {
    // Prints only when the state's log flag is already set, and clears it afterwards, so a second
    // call is silent until it is set again.
    if (!state->log) return;
    auto where = std::source_location::current();
    // The trace carries this class, method and the source line captured above.
    loom::api::Debug::trace("\t\tgeometry ; " + id, {"Geometry", static_cast<int>(where.line()),
                                                     "pigment.geometry.Geometry", "str"});
    state->log = true;
    state->str();
    state->log = false;
}

}  // namespace pigment::geometry
