#pragma once

#include <cstdint>
#include <memory>

#include "render/Rectangle.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/QuadGeometryOptions.h"

namespace pigment::geometry {

class QuadGeometry;
using QuadGeometryPtr = std::shared_ptr<QuadGeometry>;

// One rectangle of two triangles, its top-left corner at the local origin, onto which a
// rectangle of the texture is mapped, mirrored and turned in quarter turns. The six vertices
// share the geometry's colour object.
class QuadGeometry : public Geometry {
public:
    static QuadGeometryPtr create(QuadGeometryOptions& options);
    static QuadGeometryPtr create(QuadGeometryOptions&& options = {});

    bool flipx = false;
    bool flipy = false;
    // Degrees, a multiple of 90.
    int32_t uv_angle = 0;

    // The texture rectangle last applied, normalised.
    double uv_x() const { return uv_x_; }
    double uv_y() const { return uv_y_; }
    double uv_w() const { return uv_w_; }
    double uv_h() const { return uv_h_; }

    // A rectangle in pixels of the geometry's texture, which must be set.
    virtual void uv(const Rectangle& rect);
    // A rectangle in normalised texture space.
    virtual void uv_space(double x, double y, double w, double h);
    // Moves the vertices only: texture coordinates and the dirty flag stay.
    virtual void resize_xy(double w, double h);
    virtual void resize(const Vector& size);
    virtual void set(const Rectangle& rect);
    virtual void set_xywh(double x, double y, double w, double h);
    // The flags are stored, not toggled; each re-applies the stored rectangle.
    virtual bool set_flipx(bool value);
    virtual bool set_flipy(bool value);
    // Fails, keeping the old angle, unless `value` is a multiple of 90.
    virtual int32_t set_uv_angle(int32_t value);

protected:
    QuadGeometry() = default;
    using Geometry::construct;
    void construct(QuadGeometryOptions& options);

private:
    // Writes the texture coordinates of the normalised rectangle with the turn and the flips,
    // and sets the dirty flag.
    void apply_uv(double x, double y, double w, double h);

    double uv_x_ = 0;
    double uv_y_ = 0;
    double uv_w_ = 1;
    double uv_h_ = 1;
};

}  // namespace pigment::geometry
