/*
 * Builds a visual from its record and keeps its one geometry in step with it. Construction gives
 * it a colour and a size first, applies the record's keys, then makes or takes the geometry while
 * the record is still reachable through a pointer that is cleared afterwards. The drawing setters
 * store their value here and pass it to the geometry while that geometry is live. The z rotation
 * is kept as euler angles and a quaternion beside the entity's rotation, and methods that call out
 * to handlers hold the visual and check after each call whether it is ending.
 */
#include "engine/Visual.h"

#include <cmath>
#include <utility>

#include "engine/Kiln.h"
#include "utilities/Maths.h"
#include "utilities/base/DebugError.h"
#include "render/Batcher.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/geometry/QuadGeometry.h"

namespace kiln {

using pigment::ColorPtr;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::geometry::GeometryPtr;

namespace {

// Factors between degrees and radians: the z rotation is stored in radians and read or set in
// degrees.
constexpr double degrees_to_radians = kiln::utils::Maths::PI_OVER_180;
constexpr double radians_to_degrees = kiln::utils::Maths::ONE_EIGHTY_OVER_PI;

}  // namespace

// The record is taken by reference because construction keeps a pointer to it until the geometry
// is made, so it must live through this call.
VisualPtr Visual::create(VisualOptions& options) {
    VisualPtr visual(new Visual());
    visual->construct(options);
    return visual;
}

// The temporary lives until this full expression ends, which covers the whole construction that
// points at it.
VisualPtr Visual::create(VisualOptions&& options) {
    return create(options);
}

void Visual::construct(VisualOptions& options) {
    // Kept so that create_geometry, which derived visuals may override, can read the record;
    // cleared at the end so nothing reads it later.
    construct_options_ = &options;
    rotation_euler = Vector::create();
    rotation_quat = pigment::Quaternion::create();
    Entity::construct(options.entity);

    // A colour and a size exist before any key is applied, so the geometry made below has both
    // even when the record gives neither.
    set_color(pigment::Color::create());
    set_size(Vector::create());

    if (options.texture) set_texture(options.texture);
    if (options.shader) set_shader(options.shader);
    if (options.color) set_color(options.color);
    if (options.depth) set_depth(*options.depth);
    if (options.visible) set_visible(*options.visible);

    // Example: with no size and a 32 by 16 texture, the size is 32 by 16; with neither, it is 64
    // by 64.
    if (options.size) {
        set_size(options.size);
    } else if (texture) {
        set_size(Vector::create(texture->width, texture->height));
    } else {
        set_size(Vector::create(64, 64));
    }

    // Runs last, so the quad takes the colour, texture, shader, depth and size set above.
    create_geometry();
    construct_options_ = nullptr;
}

void Visual::create_geometry() {
    // Reads the record, which only construction holds.
    if (!construct_options_) return;
    VisualOptions& options = *construct_options_;
    if (options.geometry) {
        set_geometry(options.geometry);
    } else if (!present_not_false(options.no_geometry)) {
        // Tells set_geometry it is installing the visual's own quad, whose colour, depth and
        // visibility are already in its options, so they are not pushed again.
        creating_geometry = true;
        std::shared_ptr<pigment::Batcher> batcher;
        // A no_batcher_add of anything but false leaves the batcher null; otherwise it is the
        // record's batcher, else the renderer's default when a renderer exists.
        if (!present_not_false(options.no_batcher_add)) {
            batcher = options.batcher ? options.batcher
                                      : (Kiln::renderer ? Kiln::renderer->batcher : nullptr);
        }
        // The quad starts at 0,0 and spans the visual's size.
        pigment::geometry::QuadGeometryOptions quad{
            .geometry = {.id = get_name() + ".visual",
                         .color = color,
                         .visible = options.visible.value_or(visible),
                         .depth = options.depth.value_or(0),
                         .texture = texture,
                         .shader = shader,
                         .scale = Vector::create(1, 1, 1),
                         .batcher = batcher},
            .x = 0,
            .y = 0,
            .w = size->x(),
            .h = size->y()};
        set_geometry(pigment::geometry::QuadGeometry::create(quad));
        creating_geometry = false;
        // The hook runs after the flag is cleared, so a geometry it sets gets the visual's
        // properties pushed into it.
        on_geometry_created();
    }

    // A taken geometry is renamed too; with no_geometry there is none to name.
    if (live()) {
        geometry->id = get_name() + ".visual";
        geometry->transform->id = get_name() + ".visual.transform";
    }
    // The origin and the rotation are applied only now that the geometry exists.
    if (options.origin) {
        has_custom_origin = true;
        set_origin(options.origin);
    }
    if (options.rotation_z) set_rotation_z(*options.rotation_z);
}

GeometryPtr Visual::set_geometry(GeometryPtr value) {
    // Setting the current geometry again does nothing, so it is neither dropped nor re-parented.
    if (value == geometry) return geometry;
    // A geometry dropped already (by its batcher, or by the visual's own teardown) has nothing
    // left to release.
    if (geometry && !geometry->dropped) geometry->drop();
    geometry = std::move(value);
    if (live()) {
        // Held: the geometry's transform handlers may destroy the visual (which lets go of its
        // geometry) or give it another geometry; then this one is done with.
        const EntityPtr self = shared_from_this();
        const GeometryPtr held = geometry;
        // With the entity's transform as its parent, the geometry follows every move of the
        // entity.
        held->transform->set_parent(get_transform());
        if (geometry != held || !live()) return geometry;
        if (!creating_geometry) {
            // Vertices never go without a colour; a destroyed visual has none to give.
            if (color) geometry->set_color(color);
            geometry->set_depth(depth);
            geometry->set_visible(visible);
        }
    }
    return geometry;
}

// The vector itself is kept, so changes made later through it reach this visual by the listener.
VectorPtr Visual::set_size(VectorPtr value) {
    size = std::move(value);
    if (size) {
        std::weak_ptr<Entity> weak = weak_from_this();
        Vector::Listen(*size, [weak](double changed) {
            auto self = std::static_pointer_cast<Visual>(weak.lock());
            if (self && !self->destroyed) self->size_change(changed);
        });
    }
    return size;
}

// Reapplies the current size through the virtual setter, where derived visuals resize their
// geometry.
void Visual::size_change(double /*changed*/) {
    set_size(size);
}

std::shared_ptr<pigment::Texture> Visual::set_texture(std::shared_ptr<pigment::Texture> value) {
    // Compares first, so an unchanged texture is not pushed into the geometry again.
    if (live() && geometry->get_texture() != value) geometry->set_texture(value);
    texture = std::move(value);
    return texture;
}

std::shared_ptr<pigment::Shader> Visual::set_shader(std::shared_ptr<pigment::Shader> value) {
    if (live() && geometry->get_shader() != value) geometry->set_shader(value);
    shader = std::move(value);
    return shader;
}

ColorPtr Visual::set_color(ColorPtr value) {
    // While there is no colour yet (early in construction or after ondestroy), or no live
    // geometry, the value is only stored.
    if (live() && color) {
        // Every vertex of the geometry holds the colour: it cannot go without one.
        DebugError::assert_not_null(value, "color", "a visual with geometry needs a colour");
        geometry->set_color(value);
    }
    color = std::move(value);
    return color;
}

double Visual::set_depth(double value) {
    if (live()) geometry->set_depth(value);
    depth = value;
    return depth;
}

bool Visual::set_visible(bool value) {
    visible = value;
    if (live()) geometry->set_visible(value);
    return visible;
}

bool Visual::set_locked(bool value) {
    if (live()) geometry->set_locked(value);
    locked = value;
    return locked;
}

pigment::RectanglePtr Visual::set_clip_rect(pigment::RectanglePtr value) {
    if (live()) geometry->set_clip_rect(value);
    clip_rect = std::move(value);
    return clip_rect;
}

double Visual::get_rotation_z() const {
    // Example: 0.5 radians reads as about 28.65 degrees.
    return get_radians() * radians_to_degrees;
}

double Visual::set_rotation_z(double degrees) {
    // Example: 90 degrees becomes about 1.5708 radians; the degrees given are returned even when
    // set_radians stopped early.
    set_radians(degrees * degrees_to_radians);
    return degrees;
}

double Visual::set_radians(double value) {
    // Held, with the rotation records: their listeners and the entity's (its components' hooks)
    // may destroy the visual. One ended that way keeps the angle it had.
    const EntityPtr self = shared_from_this();
    const VectorPtr euler = rotation_euler;
    const pigment::QuaternionPtr quat = rotation_quat;
    // Both records are null after ondestroy, so a destroyed visual keeps its last angle.
    if (!euler || !quat) return radians;
    // A rotation that was no number (a NaN or infinite angle) left angles about x and y that
    // mean nothing; kept, they would spoil every rotation set after it.
    if (!std::isfinite(euler->x()) || !std::isfinite(euler->y())) {
        euler->set_x(0);
        if (ending()) return radians;
        euler->set_y(0);
        if (ending()) return radians;
    }
    // Only the z angle is replaced; x and y keep the rotation last read from the transform.
    euler->set_z(value);
    if (ending()) return radians;
    quat->setFromEuler(*euler);
    if (ending()) return radians;
    // A clone is handed on, so the entity is not given the quaternion record that this visual
    // keeps rewriting.
    set_rotation(quat->clone());
    if (ending()) return radians;
    // Stored last, and only once every step ran without the visual ending.
    radians = value;
    return radians;
}

void Visual::set_rotation_from_transform(const pigment::QuaternionPtr& rotation) {
    // The components' hooks and the records' listeners may destroy the visual.
    const EntityPtr self = shared_from_this();
    // The entity takes the rotation first; the euler and quaternion records then follow it, so a
    // later set_radians starts from the current x and y angles.
    Entity::set_rotation_from_transform(rotation);
    const VectorPtr euler = rotation_euler;
    const pigment::QuaternionPtr quat = rotation_quat;
    if (!rotation || !euler || !quat || ending()) return;
    euler->setEulerFromQuaternion(*rotation);
    if (ending()) return;
    quat->copy(*rotation);
}

void Visual::set_parent_from_transform(const pigment::TransformPtr& parent) {
    Entity::set_parent_from_transform(parent);
    if (live()) geometry->transform->set_parent(get_transform());
}

void Visual::ondestroy() {
    // A geometry still added is dropped here, before the transform goes; set_geometry below then
    // finds it dropped and leaves it alone.
    if (live() && geometry->added) geometry->drop();
    set_transform(nullptr);
    options.reset();
    set_geometry(nullptr);
    set_texture(nullptr);
    set_shader(nullptr);
    set_color(nullptr);
    set_size(nullptr);
    set_clip_rect(nullptr);
    // With the records cleared, later calls to set_radians and set_rotation_from_transform return
    // early.
    rotation_euler = nullptr;
    rotation_quat = nullptr;
}

}  // namespace kiln
