/*
 * Builds sprites and keeps their quad geometry in step with the uv rectangle, the flips, the
 * centring and the size. During construction construct_options_ points at the caller's record, so
 * on_geometry_created can write the whole-texture uv back into it. Each setter stores its value on
 * the sprite and also pushes it to the quad while the quad is live, so a quad made later receives
 * them in on_geometry_created. Setters that can reach listeners hold the sprite and stop as soon
 * as it is ending.
 */
#include "engine/Sprite.h"

#include <utility>

#include "engine/Kiln.h"
#include "utilities/base/DebugError.h"
#include "utilities/base/resource/ResourceState.h"
#include "render/Texture.h"
#include "render/common/GeometryUtils.h"
#include "render/common/Utils.h"

namespace kiln {

using pigment::Rectangle;
using pigment::RectanglePtr;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::geometry::GeometryPtr;
using pigment::geometry::QuadGeometry;

SpritePtr Sprite::create(SpriteOptions& options) {
    SpritePtr sprite(new Sprite());
    sprite->construct(options);
    return sprite;
}

SpritePtr Sprite::create(SpriteOptions&& options) {
    return create(options);
}

void Sprite::construct(SpriteOptions& options) {
    construct_options_ = &options;
    // A fresh rectangle first, so uv is set before the geometry arrives; on_geometry_created
    // replaces it when there is a texture.
    set_uv(Rectangle::create());
    // These run before Visual::construct, while geometry_quad is still null, so they only store
    // the fields for on_geometry_created to apply.
    if (options.centered) set_centered(*options.centered);
    if (options.flipx) set_flipx(*options.flipx);
    if (options.flipy) set_flipy(*options.flipy);
    Visual::construct(options.visual);
    // Cleared because the rvalue create passes a temporary that dies when create returns.
    construct_options_ = nullptr;
}

void Sprite::on_geometry_created() {
    if (texture) {
        // Outside construction there is no record to write the default into.
        RectanglePtr whole = Rectangle::create(0, 0, texture->width, texture->height);
        if (construct_options_) {
            // Writes the default back into the caller's record, so it shows which uv was used.
            if (!construct_options_->uv) construct_options_->uv = whole;
            whole = construct_options_->uv;
        }
        set_uv(whole);
        if (texture->resource_type == resource::ResourceType::render_texture) set_flipy(true);
    }
    // Applies the centring again now that a size may exist, setting the origin to half of it.
    set_centered(centered);
    // Flips given in the options reach the new quad even when they did not change.
    if (const auto quad = live_quad()) {
        quad->set_flipx(flipx);
        quad->set_flipy(flipy);
    }
}

RectanglePtr Sprite::set_uv(RectanglePtr value) {
    if (!value) {
        uv = nullptr;
        return uv;
    }
    // The quad takes the new rectangle before uv is replaced; a null value skips both this and the
    // listener.
    if (const auto quad = live_quad()) quad->uv(*value);
    uv = std::move(value);
    std::weak_ptr<Entity> weak = weak_from_this();
    // The weak pointer keeps the listener from holding the sprite alive, and a destroyed sprite
    // ignores later changes.
    Rectangle::listen(*uv, [weak](double changed) {
        auto self = std::static_pointer_cast<Sprite>(weak.lock());
        if (self && !self->destroyed) self->uv_change(changed);
    });
    return uv;
}

void Sprite::uv_change(double /*changed*/) {
    // Sends the changed rectangle to the quad again through set_uv.
    set_uv(uv);
}

bool Sprite::set_flipx(bool value) {
    // An unchanged value does nothing, which is why on_geometry_created pushes both flips itself.
    if (value == flipx) return flipx;
    if (const auto quad = live_quad()) quad->set_flipx(value);
    flipx = value;
    return flipx;
}

bool Sprite::set_flipy(bool value) {
    if (value == flipy) return flipy;
    if (const auto quad = live_quad()) quad->set_flipy(value);
    flipy = value;
    return flipy;
}

// The origin's listeners and the vertices' (components' hooks, game code) may destroy the
// sprite: the setters hold it and leave a destroyed one as it was.
bool Sprite::set_centered(bool value) {
    if (size) {
        const EntityPtr self = shared_from_this();
        // A 64 by 32 size gives the origin (32, 16); when not centred, a default vector.
        set_origin(value ? Vector::create(size->x() * 0.5, size->y() * 0.5) : Vector::create());
        if (ending()) return centered;
    }
    centered = value;
    return centered;
}

VectorPtr Sprite::set_size(VectorPtr value) {
    if (const std::shared_ptr<QuadGeometry> quad = live_quad()) {
        // With a live quad the size must not be null; without one, the value goes straight to
        // Visual::set_size.
        DebugError::assert_not_null(value, "size", "a sprite's quad needs a size");
        const EntityPtr self = shared_from_this();
        quad->resize_xy(value->x(), value->y());
        if (ending()) return size;
        // A custom origin takes precedence over centring; otherwise the origin follows the new
        // size, with x, y and z halved and w copied.
        if (!has_custom_origin && centered) {
            set_origin(Vector::create(value->x() * 0.5, value->y() * 0.5, value->z() * 0.5,
                                      value->w));
            if (ending()) return size;
        }
    }
    return Visual::set_size(std::move(value));
}

GeometryPtr Sprite::set_geometry(GeometryPtr value) {
    // Null when the new geometry is not a quad, which turns off every quad update in the setters.
    geometry_quad = std::dynamic_pointer_cast<QuadGeometry>(value);
    return Visual::set_geometry(std::move(value));
}

void Sprite::ondestroy() {
    // Null stores nothing on the quad and adds no listener.
    set_uv(nullptr);
    geometry_quad = nullptr;
    Visual::ondestroy();
}

bool Sprite::point_inside(const Vector& point) const {
    // False once the geometry is gone, or while the engine's utilities do not exist.
    if (!live() || !Kiln::utils) return false;
    return Kiln::utils->geometry->point_in_geometry(point, *geometry);
}

bool Sprite::point_inside_AABB(const Vector& point) const {
    const VectorPtr pos = get_pos();
    // A sprite with no position or no size contains no point.
    if (!pos || !size) return false;
    const VectorPtr scale = get_scale();
    const double w = size->x() * scale->x();
    const double h = size->y() * scale->y();
    double left = pos->x();
    double top = pos->y();
    // Centred, a sprite 10 wide at x 100 spans 95 to 105; otherwise it spans 100 to 110.
    if (centered) {
        left -= w / 2;
        top -= h / 2;
    }
    // The far edges as the box's own sums, so that they match its near edges exactly.
    const double right = centered ? pos->x() + w - w / 2 : pos->x() + w;
    const double bottom = centered ? pos->y() + h - h / 2 : pos->y() + h;
    return point.x() >= left && point.x() <= right && point.y() >= top && point.y() <= bottom;
}

}  // namespace kiln
