#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/buffers/ArrayBufferView.h"
#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/geometry/GeometryKey.h"
#include "render/geometry/GeometryOptions.h"
#include "render/geometry/GeometryState.h"
#include "render/geometry/Lazy.h"
#include "render/geometry/Vertex.h"
#include "render/geometry/VertexList.h"
#include "render/opengl/GLHandle.h"

namespace pigment {
class Batcher;
class Shader;
class Texture;
class Uniforms;
}  // namespace pigment

namespace pigment::geometry {

class Geometry;
using GeometryPtr = std::shared_ptr<Geometry>;

// The base drawable: vertices placed in the world by a transform, with a render
// state and the sort key under which batchers hold it.
//
// The state is never changed while the geometry sits in a batcher's tree,
// which is ordered by the key: a state setter records the wanted value as
// pending and `refresh` takes the geometry out of every batcher, applies the
// pending values, renews the key (with a new timestamp, so it sorts after
// older geometry of equal state) and puts it back.
//
// A geometry may also keep its vertex streams in GL buffers of its own: while
// locked (uploaded only when dirty) or when buffer based. Nothing releases a
// geometry but `drop`; a dropped geometry is not used again.
class Geometry : public std::enable_shared_from_this<Geometry> {
public:
    using Floats = loom::api::buffers::ArrayBufferView;
    using FloatsPtr = std::shared_ptr<Floats>;

    static constexpr int32_t dynamic_draw = 0x88E8;
    static constexpr int32_t static_draw = 0x88E4;

    // Makes the geometry and writes the defaults it applies into `options`.
    static GeometryPtr create(GeometryOptions& options);
    static GeometryPtr create(GeometryOptions&& options = {});

    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;
    virtual ~Geometry();

    // What every batch walk reads comes first, on the object's first lines.
    TransformPtr transform;
    // In drawing order.
    VertexList vertices;
    // The applied state that the batchers read.
    GeometryStatePtr state;
    // The colour object that `set_color` handed to every vertex.
    ColorPtr color;
    bool dropped = false;
    bool visible = true;
    // Dropped by the batcher that draws it, after one draw.
    bool immediate = false;
    bool buffer_based = false;
    // `update_buffers` writes untransformed positions.
    bool object_space = false;
    // The usage handed to glBufferData.
    int32_t buffer_type = dynamic_draw;
    // The geometry's own copies of the three streams; normals are never made.
    FloatsPtr buffer_pos;
    FloatsPtr buffer_tcoords;
    FloatsPtr buffer_colors;
    FloatsPtr buffer_normals;
    // Null while the geometry has no buffers of its own; normals are never made.
    opengl::GLBuffer vb_pos;
    opengl::GLBuffer vb_tcoords;
    opengl::GLBuffer vb_colors;
    opengl::GLBuffer vb_normals;
    // A uniform store of the geometry's own, for whoever fills it; made when first read.
    Lazy<Uniforms> uniforms;
    // True while at least one batcher holds the geometry. `added` and
    // `batchers` are kept by the batchers, in the order they took it.
    bool added = false;
    std::vector<std::weak_ptr<Batcher>> batchers;
    // Identity in the sort key; no two live geometries share one.
    std::string uuid;
    std::string id;
    // Set by an owner that knows every pixel the geometry draws has alpha 1. Drawn on its
    // own (locked), it is then drawn with blending off while the renderer's blending would
    // give back its colours anyway: the same pixels, but a software rasteriser can skip
    // whatever was drawn under it.
    bool opaque = false;
    // Set by an owner that knows an opaque draw made after this geometry hides this rectangle
    // of it (pixels of the batcher's viewport from its top-left). Drawn on its own (locked) and
    // not clipped, the geometry then fills only the pixels around it: the same picture with less
    // to fill. Null: the whole geometry is filled.
    RectanglePtr covered;
    // `update_buffers` refills only a dirty geometry while set.
    bool dirty_based = true;
    GeometryKeyPtr key;

    void add(VertexPtr vertex);
    // Removes the first occurrence, if any.
    void remove(const VertexPtr& vertex);
    // As `remove` for each of `gone` in turn, in one pass over the list that keeps the other
    // vertices in their order.
    void remove_each(const std::vector<VertexPtr>& gone);

    // Writes the world-space streams, four floats per vertex and stream, from
    // the given float indices on. The normals are not used.
    void batch(int32_t pos_start, int32_t tcoord_start, int32_t color_start, int32_t normal_start,
               const Floats& pos, const Floats& tcoords, const Floats& colors,
               const Floats* normals = nullptr);
    // The same with the positions as they are.
    void batch_object_space(int32_t pos_start, int32_t tcoord_start, int32_t color_start,
                            int32_t normal_start, const Floats& pos, const Floats& tcoords,
                            const Floats& colors, const Floats* normals = nullptr);
    // Appends the world-space streams as doubles.
    void batch_into_arrays(std::vector<double>& pos, std::vector<double>& tcoords,
                           std::vector<double>& colors, std::vector<double>* normals = nullptr);

    void translate(const Vector& v);

    bool set_visible(bool value);
    ColorPtr set_color(ColorPtr value);

    bool get_locked() const { return locked_; }
    // Locking makes the buffers (once) and switches to static usage; unlocking
    // deletes them.
    bool set_locked(bool value);
    bool get_dirty() const { return dirty_; }
    bool set_dirty(bool value);

    // The state's values. A setter re-sorts the geometry only when the value
    // differs from the state's; textures and shaders by identity.
    int32_t get_primitive_type() const;
    int32_t set_primitive_type(int32_t value);
    std::shared_ptr<Texture> get_texture() const;
    std::shared_ptr<Texture> set_texture(std::shared_ptr<Texture> value);
    std::shared_ptr<Shader> get_shader() const;
    std::shared_ptr<Shader> set_shader(std::shared_ptr<Shader> value);
    double get_depth() const;
    double set_depth(double value);
    bool get_clip() const;
    bool set_clip(bool value);
    // The rectangle last given, kept by reference.
    RectanglePtr get_clip_rect() const { return rare_ ? rare_->clip_rect : nullptr; }
    // A rectangle turns clipping on and copies its values into the state; null
    // turns clipping off and leaves the state's values.
    RectanglePtr set_clip_rect(RectanglePtr value);

    // Applies the pending state values and re-sorts the geometry in every
    // batcher that holds it.
    void refresh();
    // Renews the key from the state, with a new timestamp. Only while the
    // geometry is in no batcher's tree.
    void refresh_key();

    void create_vbos();
    void destroy_vbos();
    void bind();
    void bind_pos();
    void bind_tcoords();
    void bind_colors();
    void unbind();
    void bind_and_upload();
    // True when the float copies were refilled; a clean geometry is skipped
    // while `dirty_based` is set.
    bool update_buffers();
    void draw();

    // Releases everything; with `remove`, leaves every batcher first. Without
    // it the caller takes care of the trees. A second drop changes nothing.
    virtual void drop(bool remove = true);

    // Seven lines: "ts: ", "sequence: ", "primitive_type: ", "texture: ",
    // "shader: ", "depth: ", "clip: ".
    std::string key_string() const;
    // Traces the state while its `log` is set.
    void str() const;

protected:
    Geometry() = default;
    // The base steps of construction; a shape does its own steps around them.
    virtual void construct(GeometryOptions& options);

private:
    // Writes vertex i at 4 * i past each start, positions transformed or not.
    void write_streams(int32_t pos_start, int32_t tcoord_start, int32_t color_start,
                       const Floats& pos, const Floats& tcoords, const Floats& colors, bool world);
    void make_vbos();
    void bind_stream(const opengl::GLBuffer& buffer, int32_t attribute);
    void upload(const FloatsPtr& floats);
    // Frees the uuid for later geometry.
    void release_uuid();

    // A state value waiting for `refresh`.
    template <class T>
    struct Pending {
        T value{};
        bool waiting = false;
    };
    // What most geometry never uses, made when first needed.
    struct Rare {
        RectanglePtr clip_rect;
        Pending<int32_t> primitive_type;
        Pending<std::shared_ptr<Texture>> texture;
        Pending<std::shared_ptr<Shader>> shader;
        Pending<double> depth;
        Pending<bool> clip;
        VectorPtr final_vert_position;
    };
    Rare& rare();
    // Records a value that differs from the state's and re-sorts; returns the value.
    template <class T>
    T request(Pending<T> Rare::*pending, T value, const T& current);
    // Hands a waiting value to the state's setter.
    template <class T, class Setter>
    void apply(Pending<T> Rare::*pending, Setter set);

    std::unique_ptr<Rare> rare_;
    bool locked_ = false;
    bool dirty_ = false;
    int32_t prev_count_ = 0;
};

}  // namespace pigment::geometry
