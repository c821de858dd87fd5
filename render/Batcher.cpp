/*
 * Keeps each batcher's set of geometry and its place among batchers. Geometry enters and leaves
 * through add and remove, which keep the geometry's list of batchers and its added flag in step
 * with the tree. Every change of membership goes through forget_order, so walk_order rebuilds its
 * cached list only when asked. compare_rule finds the first key field on which two geometries
 * differ, and geometry_compare turns that rule into the sign that orders the tree. A process-wide
 * counter numbers batchers as they are created and goes back to -1 when the process state is
 * reset.
 */
#include "render/Batcher.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "utilities/base/DebugError.h"
#include "render/common/Utils.h"
#include "platform/ProcessState.h"
#include "platform/buffers/Float32Array.h"
#include "platform/text/Number.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/opengl/GLCalls.h"

namespace pigment {

using geometry::GeometryKey;
using geometry::GeometryKeyPtr;
using geometry::GeometryPtr;

namespace {

// Creation numbers: the first batcher of the process gets 0.
int32_t sequence_key = -1;

// The comma expression registers the reset hook during static initialization and yields true, so
// after a reset the next batcher is again numbered 0.
const bool registered = (loom::ProcessState::on_reset([] { sequence_key = -1; }), true);

std::string fresh_id() {
    kiln::DebugError::assert_not_null(Services::utils, "Kiln.utils");
    return Services::utils->uniqueid();
}

// NaN sorts after every number and ties with NaN, so the order stays total.
bool before(double a, double b) {
    return a < b || (std::isnan(b) && !std::isnan(a));
}

// 0 when both are missing or have equal ids; a missing one sorts first.
template <class Resource>
int32_t by_id(const std::shared_ptr<Resource>& a, const std::shared_ptr<Resource>& b) {
    // For example, a null a against a present b gives -1, and a present a against a null b gives
    // 1.
    if (!a || !b) return a ? 1 : b ? -1 : 0;
    // Compares the bytes as unsigned values, a prefix first.
    int c = a->id.compare(b->id);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Each value indexes the text table in compare_rule_to_string, so the two lists must stay in the
// same order. For shader and texture, the lt, gt, only_a and only_b values must stay adjacent in
// that order, because resource_rule reaches them as lt + 1, lt + 2 and lt + 3.
enum Rule : int32_t {
    same = 0,
    depth_lt,
    depth_gt,
    shader_lt,
    shader_gt,
    shader_only_a,
    shader_only_b,
    texture_lt,
    texture_gt,
    texture_only_a,
    texture_only_b,
    primitive_lt,
    primitive_gt,
    unclipped,
    clipped,
    timestamp_lt,
    timestamp_gt,
    timestamp_eq,
    sequence_lt,
    sequence_gt,
    fallback,
};

// Which rule orders one pair of resources, or -1 when they tie.
template <class Resource>
int32_t resource_rule(const std::shared_ptr<Resource>& a, const std::shared_ptr<Resource>& b,
                      int32_t lt) {
    // With lt = shader_lt (3): ids a < b gives 3, a > b gives 4, only a set gives 5
    // (shader_only_a), and only b set gives 6 (shader_only_b).
    if (a && b) {
        int32_t c = by_id(a, b);
        return c < 0 ? lt : c > 0 ? lt + 1 : -1;
    }
    if (a) return lt + 2;
    if (b) return lt + 3;
    return -1;
}

}  // namespace

// Construction goes through create so that a shared owner exists; add, destroy and the walk call
// weak_from_this or shared_from_this.
BatcherPtr Batcher::create(Renderer* renderer, const std::string& name, int32_t max_verts) {
    BatcherPtr batcher(new Batcher());
    batcher->construct(renderer, name, max_verts);
    return batcher;
}

void Batcher::construct(Renderer* renderer_, const std::string& name_, int32_t max_verts_) {
    (void)registered;
    kiln::DebugError::assert_not_null(renderer_, "renderer");
    id = fresh_id();
    renderer = renderer_;
    // The addition is done unsigned, so passing the int32 maximum wraps to the minimum instead of
    // overflowing.
    sequence_key = static_cast<int32_t>(static_cast<uint32_t>(sequence_key) + 1u);
    sequence = sequence_key;

    geometry = std::make_shared<GeometryTree>(
        [](const GeometryKeyPtr& a, const GeometryKeyPtr& b) { return geometry_compare(*a, *b); });
    emitter = std::make_shared<loom::api::Emitter>();

    max_verts = max_verts_;
    // Four floats per vertex: the default 16384 vertices give 65536 floats in each stream.
    max_floats = loom::text::to_int32(static_cast<double>(max_verts) * 4);
    pos_list = loom::api::buffers::Float32Array::create(max_floats);
    tcoord_list = loom::api::buffers::Float32Array::create(max_floats);
    color_list = loom::api::buffers::Float32Array::create(max_floats);

    view = renderer->camera;

    // Only the position, texture-coordinate and colour locations are enabled; the normal location
    // stays off.
    opengl::GLCalls::EnableVertexAttribArray(vert_attribute);
    opengl::GLCalls::EnableVertexAttribArray(tcoord_attribute);
    opengl::GLCalls::EnableVertexAttribArray(color_attribute);

    // This is a second fresh id, so an unnamed batcher's name differs from its id.
    name = name_.empty() ? fresh_id() : name_;
}

void Batcher::on(int32_t event, loom::api::Emitter::EventHandler handler) {
    emitter->on(event, std::move(handler));
}

bool Batcher::off(int32_t event, const loom::api::Emitter::EventHandler& handler) {
    return emitter->off(event, handler);
}

void Batcher::add(const GeometryPtr& g, bool force) {
    kiln::DebugError::assert_not_null(g, "geometry");
    // A destroyed batcher has no tree; a dropped geometry has no key.
    if (!geometry || !g->key) return;
    // An existing entry, and the geometry's list, are left untouched unless force is set; a forced
    // add goes through the tree's insert again.
    if (geometry->find(g->key) != nullptr && !force) return;
    // Entries whose batcher has expired lock to null and never match. The check keeps each batcher
    // listed once, however often the geometry is added.
    bool listed = std::any_of(g->batchers.begin(), g->batchers.end(),
                              [this](const auto& held) { return held.lock().get() == this; });
    if (!listed) g->batchers.push_back(weak_from_this());
    geometry->insert(g->key, g);
    g->added = true;
    tree_changed = true;
    forget_order();
}

void Batcher::remove(const GeometryPtr& g, bool detach) {
    kiln::DebugError::assert_not_null(g, "geometry");
    // Only the first entry naming this batcher is erased. The added flag is cleared only when no
    // batcher remains in the list.
    if (detach) {
        auto& held = g->batchers;
        auto at = std::find_if(held.begin(), held.end(),
                               [this](const auto& h) { return h.lock().get() == this; });
        if (at != held.end()) held.erase(at);
        if (held.empty()) g->added = false;
    }
    // The dirty flag and the stale order are set even when the batcher is destroyed or the key is
    // missing.
    if (geometry && g->key) geometry->remove(g->key);
    tree_changed = true;
    forget_order();
}

void Batcher::forget_order() {
    order_stale_ = true;
    // Held until the walk ends; otherwise let go at once, so the order keeps nothing alive.
    if (!walking_) order_.clear();
}

const std::vector<GeometryPtr>& Batcher::walk_order() {
    // The size also catches entries put into the tree directly.
    if (order_stale_ || order_.size() != static_cast<size_t>(geometry->size())) {
        order_ = geometry->toArray();
        order_stale_ = false;
    }
    return order_;
}

void Batcher::empty(bool drop) {
    if (!geometry) return;
    // The entries as they stand: dropping one may take others out of the tree.
    std::vector<std::pair<GeometryKeyPtr, GeometryPtr>> entries;
    geometry->traverse_node(geometry->root,
                            kiln::structural::BalancedBSTTraverseMethod::order_retain,
                            [&entries](const GeometryTree::NodePtr& node) {
                                entries.emplace_back(node->key, node->value);
                            });
    // With drop false, each key is removed directly and the geometry keeps its batcher list and
    // added flag.
    for (const auto& [key, g] : entries) {
        if (!g) continue;
        if (drop) {
            g->drop(true);
        } else {
            geometry->remove(key);
        }
    }
}

// Emptying comes first, while the tree still exists; the streams, camera and renderer are released
// only after the batcher has left the renderer's list.
void Batcher::destroy(bool drop) {
    empty(drop);
    if (renderer) {
        // Added more than once, it leaves every place it had in the frame's list.
        const BatcherPtr self = shared_from_this();
        const auto& list = renderer->batchers;
        while (std::find(list.begin(), list.end(), self) != list.end()) renderer->remove_batch(self);
    }
    emitter = nullptr;
    geometry = nullptr;
    forget_order();
    pos_list = tcoord_list = color_list = normal_list = nullptr;
    renderer = nullptr;
    view = nullptr;
    max_verts = max_floats = vert_count = 0;
}

void Batcher::prune() {
    // Taking the list out first means drops that queue more geometry add to a fresh list and do
    // not disturb this loop.
    std::vector<GeometryPtr> queued = std::exchange(dropped, {});
    for (const GeometryPtr& g : queued) g->drop();
}

int32_t Batcher::set_layer(int32_t value) {
    layer_ = value;
    // The renderer's list is ordered by layer, so a new layer needs a re-sort to take effect.
    if (renderer) renderer->sort_batchers();
    return layer_;
}

int32_t Batcher::compare(const Batcher& other) const {
    // For example, layer 2 against layer 5 gives -1.
    return layer_ == other.layer_ ? 0 : layer_ < other.layer_ ? -1 : 1;
}

int32_t Batcher::compare_rule(const GeometryKey& a, const GeometryKey& b) {
    // Equal uuids are tested first, so no other pair of keys can give 0.
    if (a.uuid == b.uuid) return same;
    if (before(a.depth, b.depth)) return depth_lt;
    if (before(b.depth, a.depth)) return depth_gt;
    if (int32_t rule = resource_rule(a.shader, b.shader, shader_lt); rule >= 0) return rule;
    if (int32_t rule = resource_rule(a.texture, b.texture, texture_lt); rule >= 0) return rule;
    if (a.primitive_type < b.primitive_type) return primitive_lt;
    if (a.primitive_type > b.primitive_type) return primitive_gt;
    // unclipped maps to 1 in geometry_compare, so clipped geometry sorts before unclipped geometry
    // of the same primitive.
    if (!a.clip && b.clip) return unclipped;
    if (a.clip && !b.clip) return clipped;
    if (before(a.timestamp, b.timestamp)) return timestamp_lt;
    if (before(b.timestamp, a.timestamp)) return timestamp_gt;
    // Equal, or both NaN: the creation order decides.
    return timestamp_eq;
}

// Each lt rule and each only_b rule return -1, and every other rule returns 1. A missing shader or
// texture therefore sorts first.
int32_t Batcher::geometry_compare(const GeometryKey& a, const GeometryKey& b) {
    switch (compare_rule(a, b)) {
        case same:
            return 0;
        case depth_lt:
        case shader_lt:
        case shader_only_b:
        case texture_lt:
        case texture_only_b:
        case primitive_lt:
        case clipped:
        case timestamp_lt:
            return -1;
        case timestamp_eq:
            // The key with the higher sequence sorts after; for example, sequences 7 and 3 return
            // 1. Equal sequences also return 1, never 0.
            return a.sequence >= b.sequence ? 1 : -1;
        default:
            return 1;
    }
}

std::string Batcher::compare_rule_to_string(int32_t rule) {
    static const char* const texts[] = {
        "same",         "depth <",    "depth >",   "shader <",      "shader >",      "shader s._ >",
        "shader _.s <", "texture <",  "texture >", "texture t._ >", "texture _.t <", "primitive <",
        "primitive >",  "unclipped",  "clipped",   "timestamp <",   "timestamp >",   "timestamp ==",
        "sequence <",   "sequence >", "fallback",
    };
    // Numbers outside 0 to 20 map to "unknown"; 20 is fallback.
    if (rule < 0 || rule > fallback) return "unknown";
    return texts[rule];
}

void Batcher::list_geometry() const {
    if (!geometry) return;
    // Steps through the tree's iterator without reading the values.
    for (auto it = geometry->iterator(); it.hasNext();) it.next();
}

std::string Batcher::toString() const {
    return "Batcher(" + name + ")";
}

}  // namespace pigment
