#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "render/Rectangle.h"
#include "render/detail/GLBox.h"
#include "render/geometry/GeometryState.h"

namespace pigment {

namespace geometry {
class Geometry;
}
class Batcher;
class Renderer;
class Shader;
class Texture;

class BatchState;
using BatchStatePtr = std::shared_ptr<BatchState>;

// Follows the render state through one walk of a batcher: tells the walk when
// the pending vertices must be drawn before a geometry, and applies the new
// state to GL (texture, shader, scissor), calling GL only for real changes.
// One lives for one walk; nothing carries over to the next.
class BatchState {
public:
    static BatchStatePtr create(Batcher& batcher);

    BatchState(const BatchState&) = delete;
    BatchState& operator=(const BatchState&) = delete;

    // Outlives the state.
    Batcher* batcher = nullptr;
    // The state in force for the current geometry.
    geometry::GeometryStatePtr geom_state;
    // `geom_state` as it was before the current geometry: the state in which
    // the pending vertices were collected.
    geometry::GeometryStatePtr last_geom_state;
    // The texture this walk bound last, and its id; none after an unbind.
    std::shared_ptr<Texture> last_texture;
    std::optional<std::string> last_texture_id;
    // The GL name of the program activated last (0 for a shader without one).
    std::optional<int32_t> last_shader_id;
    // Whether this walk switched the scissor test on.
    bool is_clipping = false;
    // The clip rectangle object of the latest clipped geometry, and the one before: another
    // object starts a new draw. The scissor box comes from the state's clip values.
    RectanglePtr clip_rect;
    RectanglePtr last_clip_rect;
    bool log = false;

    // Takes in the geometry's state; true when the pending vertices must be
    // drawn first. The first geometry of a walk always counts as a change, so
    // that its state is applied whatever GL held before the walk.
    bool update(const geometry::Geometry& geometry);
    // Applies the state to GL: texture, shader (the batcher's own first) and
    // scissor.
    void activate(Batcher& batcher);
    // Lets go of what the walk bound, through the renderer the walk started with (a batcher
    // destroyed during its walk has none left).
    void deactivate(Batcher& batcher);
    // The shader the state implies, without the batcher's own.
    std::shared_ptr<Shader> active_shader() const;
    // Traces both states while `log` is set.
    void str() const;

private:
    explicit BatchState(Batcher& batcher);

    void apply_texture(Batcher& batcher);
    void apply_shader(Batcher& batcher);
    void apply_clip(Batcher& batcher);

    bool first_ = true;
    Renderer* renderer_ = nullptr;
    // The scissor box this walk set last; none before its first clipped geometry.
    std::optional<detail::GLBox> scissor_;
};

}  // namespace pigment
