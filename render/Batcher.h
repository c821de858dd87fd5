#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "utilities/structural/BalancedBST.h"
#include "platform/api/Emitter.h"
#include "platform/buffers/ArrayBufferView.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/GeometryKey.h"

namespace pigment {

class BatchState;
class Camera;
class Renderer;
class Shader;

class Batcher;
using BatcherPtr = std::shared_ptr<Batcher>;

// Geometry drawn together through one camera. The batcher keeps its geometry
// in a tree ordered by `geometry_compare`, so that geometry sharing a render
// state lies side by side and a walk packs it into few draw calls.
//
// A geometry records the batchers that hold it and whether any does; `add`
// and `remove` keep both in step with the tree. A geometry leaves every
// batcher before its key changes and joins them again afterwards: the tree
// finds entries by the key, so a key changed in place would lose its entry.
class Batcher : public std::enable_shared_from_this<Batcher> {
public:
    using GeometryTree =
        kiln::structural::BalancedBST<geometry::GeometryKeyPtr, geometry::GeometryPtr>;
    using Floats = loom::api::buffers::ArrayBufferView;
    using FloatsPtr = std::shared_ptr<Floats>;

    // Ids of the batcher's own events, with the batcher as data.
    static constexpr int32_t event_before_draw = 1;
    static constexpr int32_t event_after_draw = 2;

    // Vertex attribute locations of the three streams (normals are not fed).
    static constexpr int32_t vert_attribute = 0;
    static constexpr int32_t tcoord_attribute = 1;
    static constexpr int32_t color_attribute = 2;
    static constexpr int32_t normal_attribute = 3;

    // Draws through the renderer's camera; not put into the renderer's list.
    // An empty name becomes a fresh unique id.
    static BatcherPtr create(Renderer* renderer, const std::string& name = "",
                             int32_t max_verts = 16384);

    Batcher(const Batcher&) = delete;
    Batcher& operator=(const Batcher&) = delete;

    std::string id;
    // Only enabled batchers are drawn by the renderer's frame.
    bool enabled = true;
    // Null once destroyed.
    std::shared_ptr<GeometryTree> geometry;
    std::shared_ptr<loom::api::Emitter> emitter;
    // Set by every insertion and removal; nothing here reads it.
    bool tree_changed = false;
    // The open batch's streams, four floats per vertex, `max_floats` each.
    FloatsPtr pos_list;
    FloatsPtr tcoord_list;
    FloatsPtr color_list;
    FloatsPtr normal_list;
    int32_t max_verts = 0;
    int32_t max_floats = 0;
    int32_t vert_count = 0;
    // Outlives the batcher.
    Renderer* renderer = nullptr;
    std::shared_ptr<Camera> view;
    // When set, used for every geometry instead of its own.
    std::shared_ptr<Shader> shader;
    int32_t draw_calls = 0;
    int32_t dynamic_batched_count = 0;
    int32_t static_batched_count = 0;
    int32_t visible_count = 0;
    bool log = false;
    std::string name;
    // Creation number; breaks ties between batchers of one layer.
    int32_t sequence = -1;
    int32_t pos_floats = 0;
    int32_t tcoord_floats = 0;
    int32_t color_floats = 0;
    int32_t normal_floats = 0;
    // The state of the walk that is running; null between walks.
    std::shared_ptr<BatchState> state;
    // Immediate geometry waiting for `prune`.
    std::vector<geometry::GeometryPtr> dropped;

    void on(int32_t event, loom::api::Emitter::EventHandler handler);
    bool off(int32_t event, const loom::api::Emitter::EventHandler& handler);

    // Inserts the geometry under its key, unless it is there and not forced.
    void add(const geometry::GeometryPtr& geometry, bool force = false);
    // Takes the geometry's key out of the tree; with `detach`, also takes this
    // batcher out of the geometry's list.
    void remove(const geometry::GeometryPtr& geometry, bool detach = true);
    // Drops every geometry of the tree, or with `drop` false only takes each
    // out of the tree, leaving the geometry's list and flag alone.
    void empty(bool drop = true);
    // Empties the batcher and leaves the renderer (every place it had in its list). A
    // destroyed batcher adds nothing; a removal from it only detaches it from the geometry.
    void destroy(bool drop = true);
    // Drops the geometry queued in `dropped`.
    void prune();

    int32_t get_layer() const { return layer_; }
    // Re-sorts the renderer's list, whether or not it holds this batcher.
    int32_t set_layer(int32_t value);
    // -1, 0 or 1 by layer.
    int32_t compare(const Batcher& other) const;

    // The order of the tree: -1 when a sorts first, 1 when b does, 0 only for
    // the same geometry. NaN depths and timestamps sort after every number.
    static int32_t geometry_compare(const geometry::GeometryKey& a, const geometry::GeometryKey& b);
    // The number (0 to 20) of the rule that decides `geometry_compare`.
    static int32_t compare_rule(const geometry::GeometryKey& a, const geometry::GeometryKey& b);
    // The rule's text, "unknown" for any other number.
    static std::string compare_rule_to_string(int32_t rule);

    // One walk over all geometry in tree order, packing geometry of one state
    // into shared streams and drawing each run in one call. Immediate geometry
    // is dropped at the end unless `keep_immediate`.
    void batch(bool keep_immediate = false);
    // Resets the counters, then events, camera and viewport around one `batch`.
    void draw(bool keep_immediate = false);
    // Brings the camera up to date and sets the viewport from it.
    void update_view();
    // Appends one geometry's vertices to the streams, flushing first when they
    // would overflow; a geometry larger than a whole batch is locked instead.
    // True when the vertices were appended: false for a locked geometry, and for
    // one dropped (or a batcher destroyed) by code it ran.
    bool geometry_batch(const geometry::GeometryPtr& geometry);
    // Draws what the streams hold; false when they were empty.
    bool submit_current_vertex_list(int32_t primitive_type);
    // One draw call from three float arrays through short-lived buffers; the
    // normals are not used.
    void submit_buffers(int32_t primitive_type, const Floats& pos, const Floats& tcoords,
                        const Floats& colors, const Floats* normals = nullptr);
    // Draws a geometry from its own buffers; false when it has no vertices or
    // no buffers to draw from.
    bool submit_static_geometry(const geometry::GeometryPtr& geometry);
    // Draws a buffer-based geometry at once, outside any walk, counting it in
    // the renderer's statistics.
    void submit_geometry(const geometry::GeometryPtr& geometry,
                         const std::shared_ptr<Shader>& shader = nullptr);
    // Queues the camera's matrices on the shader, unless it opted out.
    void apply_default_uniforms(Shader& shader) const;

    // A diagnostic walk that produces nothing.
    void list_geometry() const;
    // "Batcher(<name>)"
    std::string toString() const;

private:
    Batcher() = default;
    void construct(Renderer* renderer, const std::string& name, int32_t max_verts);
    // The tree's geometry in its order, for the walk; remade after a change of membership.
    const std::vector<geometry::GeometryPtr>& walk_order();
    void forget_order();

    int32_t layer_ = 0;
    std::vector<geometry::GeometryPtr> order_;
    bool order_stale_ = true;
    // A walk reads `order_`, which must then stay as it is.
    bool walking_ = false;
};

}  // namespace pigment
