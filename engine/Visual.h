#pragma once

#include <memory>

#include "engine/Entity.h"
#include "engine/VisualOptions.h"
#include "render/Color.h"
#include "render/Quaternion.h"
#include "render/Rectangle.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"

namespace pigment {
class Shader;
class Texture;
}  // namespace pigment

namespace kiln {

class Visual;
using VisualPtr = std::shared_ptr<Visual>;

// An entity that owns one geometry and keeps it in step: the geometry's transform is a child
// of the entity's, so it moves with the entity, and the drawing properties stored here are
// pushed into it by their setters. Unless told otherwise it makes a quad of its size on the
// renderer's default batcher. The size is watched; derived visuals resize with it.
//
// Handlers a visual installs on shared objects (its size vector) hold it weakly and do
// nothing once it is destroyed.
class Visual : public Entity {
public:
    static VisualPtr create(VisualOptions& options);
    static VisualPtr create(VisualOptions&& options);

    pigment::VectorPtr size;
    pigment::geometry::GeometryPtr geometry;
    bool locked = false;
    std::shared_ptr<pigment::Texture> texture;
    std::shared_ptr<pigment::Shader> shader;
    // Handed to the geometry, not copied.
    pigment::ColorPtr color;
    bool visible = true;
    double depth = 0;
    pigment::RectanglePtr clip_rect;
    // The rotation about z last set through `set_radians` or `set_rotation_z`.
    double radians = 0;
    // The entity's rotation, kept from its transform.
    pigment::VectorPtr rotation_euler;
    pigment::QuaternionPtr rotation_quat;
    bool has_custom_origin = false;
    bool creating_geometry = false;
    // For callers; nothing here reads it.
    bool ignore_texture_on_geometry_change = false;

    // Called right after the visual made its own geometry.
    virtual void on_geometry_created() {}
    virtual bool set_visible(bool value);
    virtual double set_depth(double value);
    // Null only where there is no geometry to colour.
    virtual pigment::ColorPtr set_color(pigment::ColorPtr value);
    virtual std::shared_ptr<pigment::Texture> set_texture(std::shared_ptr<pigment::Texture> value);
    virtual std::shared_ptr<pigment::Shader> set_shader(std::shared_ptr<pigment::Shader> value);
    // Drops the geometry it replaces.
    virtual pigment::geometry::GeometryPtr set_geometry(pigment::geometry::GeometryPtr value);
    // Stores and watches; derived visuals resize.
    virtual pigment::VectorPtr set_size(pigment::VectorPtr value);
    // Degrees.
    virtual double get_rotation_z() const;
    virtual double set_rotation_z(double degrees);
    virtual double set_radians(double value);
    virtual double get_radians() const { return radians; }
    virtual bool set_locked(bool value);
    virtual pigment::RectanglePtr set_clip_rect(pigment::RectanglePtr value);
    virtual void size_change(double changed);

    void ondestroy() override;
    void set_parent_from_transform(const pigment::TransformPtr& parent) override;
    void set_rotation_from_transform(const pigment::QuaternionPtr& rotation) override;

protected:
    Visual() = default;
    void construct(VisualOptions& options);
    virtual void create_geometry();

    // The geometry while it can still be drawn: null once it was dropped.
    bool live() const { return geometry && !geometry->dropped; }

private:
    // The record, while construction runs.
    VisualOptions* construct_options_ = nullptr;
};

}  // namespace kiln
