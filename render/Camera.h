#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "render/CameraOptions.h"
#include "render/FOVType.h"
#include "render/Matrix.h"
#include "render/ProjectionType.h"
#include "render/Quaternion.h"
#include "render/Rectangle.h"
#include "render/Transform.h"
#include "render/Vector.h"

namespace pigment {

class Camera;
using CameraPtr = std::shared_ptr<Camera>;
class Ray;

// The renderer's view: a transform that places the view in the world, a viewport in pixels
// of the window or render target (y from the top), a projection kind and the matrices that
// take world coordinates to clip coordinates, with their float copies for upload.
//
// Orthographic cameras keep `pos` (the view's top-left corner), `center` and the transform in
// step: center = pos + half the viewport, the transform sits at the center with its origin at
// half the viewport and scales by 1 / zoom, so its world matrix takes viewport pixels to the
// world. Writing a component of `pos` or `center` in place runs its setter again.
class Camera : public std::enable_shared_from_this<Camera> {
public:
    // Both need the engine's screen, and the engine's renderer with its state cache. Without
    // options the camera is orthographic over the whole screen; with options, a missing
    // `projection` (ortho) and `viewport` (the whole screen) are written into the record.
    static CameraPtr create();
    static CameraPtr create(CameraOptions& options);
    virtual ~Camera() = default;

    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    std::string name = "camera";
    // Owned.
    TransformPtr transform;
    // The renderer the camera belongs to, whose state cache it switches culling and depth
    // testing in: the one its options named, else the engine's when it was made.
    Renderer* renderer = nullptr;
    bool cull_backfaces = false;
    bool depth_test = false;
    double minimum_zoom = 0.01;
    // View to clip. A custom projection is installed by writing it and setting
    // `projection_dirty`.
    MatrixPtr projection_matrix;
    // View to world: after the first view update, the transform's world matrix itself.
    MatrixPtr view_matrix;
    MatrixPtr view_matrix_inverse;
    MatrixPtr look_at_matrix;
    ProjectionType projection = ProjectionType::ortho;
    // `projection_matrix`'s own float buffer; null until the first projection update.
    Float32ArrayPtr proj_arr;
    // The float buffer of the latest `view_matrix_inverse`; null until the first view update.
    Float32ArrayPtr view_inverse_arr;
    // Degrees; what the perspective projection uses.
    double fov_y = 0;
    bool transform_dirty = true;
    bool projection_dirty = true;
    // Set while a look-at is wanted; nothing clears it.
    bool look_at_dirty = true;

    // Switch the projection kind, then merge the options.
    void set_ortho(const CameraOptions& options);
    void set_perspective(const CameraOptions& options);
    // Merges without changing the projection kind; `projection` and `camera_name` are not read.
    void _merge_options(const CameraOptions& options);
    // { projection ortho, depth_test false, cull_backfaces false, near 1000, far -1000 }.
    static CameraOptions default_camera_options();
    // Culling and depth testing as the projection kind has them by default.
    void apply_default_camera_options();

    // Before each draw: the look-at while a target is set, the projection and view matrices,
    // then culling and depth testing on the engine's render state.
    void process();
    void update_look_at();
    void update_view_matrix();
    void update_projection_matrix();
    // Enables or disables a GL capability on the engine's render state.
    void apply_state(int32_t state, bool enable);
    void on_transform_cleaned(const TransformPtr& transform);

    VectorPtr get_pos() const { return pos_; }
    VectorPtr get_center() const { return center_; }
    RectanglePtr get_viewport() const { return viewport_; }
    // The transform's local rotation and scale.
    QuaternionPtr get_rotation() const;
    VectorPtr get_scale() const;
    double zoom() const { return zoom_; }
    double near() const { return near_; }
    double far() const { return far_; }
    // Degrees, as set.
    double fov() const { return fov_; }
    FOVType fov_type() const { return fov_type_; }
    double aspect() const { return aspect_; }
    VectorPtr target() const { return target_; }
    std::optional<double> ortho_left() const { return ortho_left_; }
    std::optional<double> ortho_right() const { return ortho_right_; }
    std::optional<double> ortho_top() const { return ortho_top_; }
    std::optional<double> ortho_bottom() const { return ortho_bottom_; }

    // Each returns what it stored. `set_aspect` does not derive `fov_y` again.
    double set_aspect(double value);
    double set_near(double value);
    double set_far(double value);
    double set_fov(double degrees);
    FOVType set_fov_type(FOVType value);
    // A target makes every process turn the view towards it; null stops that.
    VectorPtr set_target(VectorPtr value);
    // Raised to `minimum_zoom`; scales the transform only while orthographic.
    double set_zoom(double value);
    // An empty value removes the override of the orthographic bound (0, viewport w, 0,
    // viewport h).
    std::optional<double> set_ortho_left(std::optional<double> value);
    std::optional<double> set_ortho_right(std::optional<double> value);
    std::optional<double> set_ortho_top(std::optional<double> value);
    std::optional<double> set_ortho_bottom(std::optional<double> value);
    // None of these takes null.
    RectanglePtr set_viewport(RectanglePtr value);
    VectorPtr set_pos(VectorPtr value);
    VectorPtr set_center(VectorPtr value);
    QuaternionPtr set_rotation(QuaternionPtr value);
    VectorPtr set_scale(VectorPtr value);

    // The listeners installed on the components of `pos` and `center`.
    void _pos_changed(double value);
    void _center_changed(double value);

    // Conversions between screen points, normalised device coordinates and the world. Each
    // returns a new vector and keeps the argument's w where a matrix is applied.
    //
    // Orthographic screen points are pixels from the viewport's top-left corner (the
    // viewport's own x and y are not added). Perspective screen points are pixels from the
    // top-left: of the given viewport (the camera's by default) for world_point_to_screen,
    // of the whole screen for screen_point_to_world and screen_point_to_ray.
    VectorPtr screen_point_to_world(const Vector& point);
    VectorPtr world_point_to_screen(const Vector& point, const RectanglePtr& viewport = nullptr);
    VectorPtr ortho_screen_to_world(const Vector& point);
    VectorPtr ortho_world_to_screen(const Vector& point);
    // z and w of the result are 0.
    VectorPtr persepective_world_to_screen(const Vector& point,
                                           const RectanglePtr& viewport = nullptr);
    // World to normalised device coordinates, through the projection of the last process.
    VectorPtr project(const Vector& point);
    // Normalised device coordinates to the world; a singular view-projection leaves the
    // point as it is (with a trace line).
    virtual VectorPtr unproject(const Vector& point);
    // The ray through a screen point, from normalised depth 0 to 1.
    std::shared_ptr<Ray> screen_point_to_ray(const Vector& point);

protected:
    // Only the field defaults; create() finishes the camera.
    Camera() = default;

private:
    void construct(CameraOptions& options);
    // Stores a value that the projection matrix is built from.
    template <class T>
    T store_projection_value(T& field, T value) {
        field = value;
        projection_dirty = true;
        return field;
    }
    // The fov_y that `degrees` gives under the current fov_type and aspect.
    double derived_fov_y(double degrees) const;
    // The transform's local position, as an orthographic camera may write it.
    VectorPtr ortho_transform_pos();
    // projection × inverse view, with the view brought up to date first.
    MatrixPtr view_projection();

    RectanglePtr viewport_;
    VectorPtr center_;
    double zoom_ = 1;
    double near_ = 1000;
    double far_ = -1000;
    double fov_ = 60;
    FOVType fov_type_ = FOVType::horizontal;
    double aspect_ = 1.5;
    VectorPtr target_;
    VectorPtr pos_;
    std::optional<double> ortho_left_;
    std::optional<double> ortho_right_;
    std::optional<double> ortho_top_;
    std::optional<double> ortho_bottom_;
    // True while the camera is being made: center does not yet move pos.
    bool setup_ = true;
    VectorPtr up_;
    // True while set_pos writes center.
    bool refresh_pos_ = false;
};

}  // namespace pigment
