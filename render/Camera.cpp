/*
 * Keeps a camera's projection matrix and view matrices, taken from an owned Transform, in step
 * with the position, center, zoom and viewport set on it, and maps points between world and
 * screen. Setters mark projection or transform state dirty, and process rebuilds the look-at
 * rotation and the projection and view matrices as needed, then pushes back-face culling and depth
 * testing into the renderer's RenderState. In orthographic mode the center is kept at the position
 * plus half the viewport. Listeners on both vectors call back into set_pos or set_center, and
 * ignore_listeners with refresh_pos_ keep those calls from looping. construct runs once, on a
 * camera already held by a CameraPtr, because its listeners capture weak_from_this.
 */
#include "render/Camera.h"

#include <GL/glew.h>

#include <cmath>
#include <utility>

#include "utilities/base/DebugError.h"
#include "platform/api/Debug.h"
#include "render/Ray.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/detail/ScreenRectangle.h"

namespace pigment {

namespace {

// set_fov's own factors, formed from this π; the projection builder uses another constant.
constexpr double pi = 3.141592653589793;

// Throws DebugError's null assertion naming the argument, so a null vector, quaternion or
// rectangle fails before any field is replaced.
template <class P>
void check_not_null(const P& value, const char* name) {
    if (!value) throw kiln::DebugError::null_assertion(loom::api::null_assertion_text(name, ""));
}

// A copy of the point (w kept) moved by `m` without the projective divide.
VectorPtr affine(const Vector& point, const Matrix& m) {
    VectorPtr copy = point.clone();
    copy->transform(m);
    return copy;
}

// A copy of the point (w kept) moved by `m` with the projective divide.
VectorPtr projective(const Vector& point, const Matrix& m) {
    VectorPtr copy = point.clone();
    copy->applyProjection(m);
    return copy;
}

}  // namespace

// Builds a camera from the orthographic defaults.
CameraPtr Camera::create() {
    CameraOptions options = default_camera_options();
    return create(options);
}

// The shared pointer owns the camera before construct runs, so the weak references its listeners
// take have an owner.
CameraPtr Camera::create(CameraOptions& options) {
    CameraPtr camera(new Camera());
    camera->construct(options);
    return camera;
}

void Camera::construct(CameraOptions& options) {
    up_ = Vector::create(0, 1, 0);
    fov_y = derived_fov_y(fov_);
    transform = Transform::create();
    projection_matrix = Matrix::create();
    view_matrix = Matrix::create();
    view_matrix_inverse = Matrix::create();
    look_at_matrix = Matrix::create();

    // A missing projection is written back into the options as ortho.
    if (!options.projection) options.projection = ProjectionType::ortho;
    projection = *options.projection;

    // The center starts at the middle of the screen rectangle; set_center writes pos back only
    // once setup_ is false, which construct sets at its end, so the not-yet-set position is left
    // alone here.
    RectanglePtr screen = detail::screen_rectangle();
    set_center(Vector::create(screen->w() * 0.5, screen->h() * 0.5));
    set_pos(Vector::create());

    // A renderer given in the options wins over the service one.
    renderer = options.renderer ? options.renderer : Services::renderer.get();
    if (!options.viewport) options.viewport = screen;
    // set_viewport sets the orthographic pivot and reruns set_pos, so center and transform
    // position now reflect the real size: an 800 by 600 viewport with pos (0, 0) gives (400, 300)
    // for both.
    set_viewport(options.viewport);
    if (options.camera_name) name = *options.camera_name;

    // The handler holds the camera weakly, so the transform the camera owns does not keep it
    // alive; each cleaned transform marks the view inverse for rebuilding.
    transform->listen(Transform::TransformHandler(
        this, "on_transform_cleaned", [weak = weak_from_this()](const TransformPtr& cleaned) {
            if (CameraPtr self = weak.lock()) self->on_transform_cleaned(cleaned);
        }));

    // Each branch calls _merge_options, which applies the remaining options over the projection's
    // defaults.
    if (projection == ProjectionType::ortho) {
        set_ortho(options);
    } else if (projection == ProjectionType::perspective) {
        set_perspective(options);
    }
    // Builds the matrices and GL states once, before setup_ is cleared.
    process();
    setup_ = false;
}

void Camera::set_ortho(const CameraOptions& options) {
    projection = ProjectionType::ortho;
    _merge_options(options);
}

void Camera::set_perspective(const CameraOptions& options) {
    projection = ProjectionType::perspective;
    _merge_options(options);
    // Held: the origin's and the transform's listeners may let go of the camera.
    const CameraPtr self = weak_from_this().lock();
    // The eye sits at the position itself; an orthographic half-viewport pivot would move it.
    transform->get_origin()->set_xyz(0, 0, 0);
    // Editing the origin in place does not tell the transform, and the view matrix must
    // not keep the old pivot.
    transform->set_dirty(true);
}

void Camera::_merge_options(const CameraOptions& options) {
    // The projection's culling and depth defaults come first, so options given explicitly override
    // them.
    apply_default_camera_options();
    if (options.aspect) set_aspect(*options.aspect);
    if (options.far) set_far(*options.far);
    if (options.fov) set_fov(*options.fov);
    if (options.near) set_near(*options.near);
    if (options.viewport) set_viewport(options.viewport);
    if (options.cull_backfaces) cull_backfaces = *options.cull_backfaces;
    if (options.depth_test) depth_test = *options.depth_test;
    // Runs last: it re-derives fov_y from the stored fov with the aspect set above, whatever order
    // aspect and fov arrived in.
    set_fov_type(options.fov_type.value_or(FOVType::horizontal));
}

// These defaults leave aspect, fov, fov type and viewport unset, and their near and far go to the
// projection as given.
CameraOptions Camera::default_camera_options() {
    return CameraOptions{.projection = ProjectionType::ortho,
                         .far = -1000,
                         .near = 1000,
                         .cull_backfaces = false,
                         .depth_test = false};
}

// Orthographic cameras draw without culling or depth test; perspective cameras enable both.
void Camera::apply_default_camera_options() {
    if (projection == ProjectionType::ortho) {
        cull_backfaces = false;
        depth_test = false;
    } else if (projection == ProjectionType::perspective) {
        cull_backfaces = true;
        depth_test = true;
    }
}

// The look-at rotation is written into the transform before the view matrix is read from it.
void Camera::process() {
    if (target_) update_look_at();
    update_projection_matrix();
    update_view_matrix();
    apply_state(GL_CULL_FACE, cull_backfaces);
    apply_state(GL_DEPTH_TEST, depth_test);
}

// Acts only while look_at_dirty is set and a target exists; it leaves look_at_dirty set, so every
// process call recomputes the rotation while that holds.
void Camera::update_look_at() {
    if (!look_at_dirty || !target_) return;
    look_at_matrix->lookAt(*target_, *pos_, *up_);
    transform->get_rotation()->setFromRotationMatrix(*look_at_matrix);
}

// The view matrix is read from the transform's world matrix on every call, but its inverse and
// float array are rebuilt only after on_transform_cleaned marked the transform dirty.
void Camera::update_view_matrix() {
    view_matrix = transform->get_world()->get_matrix();
    if (!transform_dirty) return;
    view_matrix_inverse = view_matrix->inverse();
    view_inverse_arr = view_matrix_inverse->float32array();
    transform_dirty = false;
}

// Orthographic bounds fall back to 0 and the viewport's width and height, with top 0 and bottom h,
// so an 800 by 600 viewport spans x 0 to 800 and y 0 to 600 downward.
void Camera::update_projection_matrix() {
    if (!projection_dirty) return;
    if (projection == ProjectionType::ortho) {
        projection_matrix->makeOrthographic(
            ortho_left_.value_or(0), ortho_right_.value_or(viewport_->w()), ortho_top_.value_or(0),
            ortho_bottom_.value_or(viewport_->h()), near_, far_);
    } else if (projection == ProjectionType::perspective) {
        projection_matrix->makePerspective(fov_y, aspect_, near_, far_);
    }
    proj_arr = projection_matrix->float32array();
    projection_dirty = false;
}

// Enables or disables the GL capability in the RenderState of this camera's renderer.
void Camera::apply_state(int32_t state, bool enable) {
    RenderState& render_state = Renderer::state_of(renderer);
    if (enable) {
        render_state.enable(state);
    } else {
        render_state.disable(state);
    }
}

void Camera::on_transform_cleaned(const TransformPtr&) {
    transform_dirty = true;
}

QuaternionPtr Camera::get_rotation() const {
    return transform->get_rotation();
}

VectorPtr Camera::get_scale() const {
    return transform->get_scale();
}

double Camera::set_aspect(double value) {
    return store_projection_value(aspect_, value);
}

double Camera::set_near(double value) {
    return store_projection_value(near_, value);
}

double Camera::set_far(double value) {
    return store_projection_value(far_, value);
}

// Turns a horizontal field of view into the vertical one the perspective matrix takes, using
// aspect_; other types pass through. At 90 degrees and aspect 2: tan 45° is 1, halved to 0.5, atan
// gives 26.57°, doubled to 53.13°.
double Camera::derived_fov_y(double degrees) const {
    if (fov_type_ != FOVType::horizontal) return degrees;
    return 2 * std::atan(std::tan(degrees * (pi / 180) * 0.5) * (1 / aspect_)) * (180 / pi);
}

// Marks the projection dirty and keeps both the given degrees and the vertical angle derived with
// the aspect of this moment.
double Camera::set_fov(double degrees) {
    projection_dirty = true;
    fov_y = derived_fov_y(degrees);
    fov_ = degrees;
    return fov_;
}

// The stored fov is derived again because the type changes what it means.
FOVType Camera::set_fov_type(FOVType value) {
    fov_type_ = value;
    set_fov(fov_);
    return fov_type_;
}

// A null target is stored without marking look-at dirty, and process then skips look-at.
VectorPtr Camera::set_target(VectorPtr value) {
    if (value) look_at_dirty = true;
    target_ = std::move(value);
    return target_;
}

// The setters that write watched values hold the camera: their listeners (on its transform,
// its position) may let go of it.
double Camera::set_zoom(double value) {
    const CameraPtr self = weak_from_this().lock();
    // Zoom is clamped below at minimum_zoom; an orthographic camera shows it as scale 1/zoom on
    // all three axes (zoom 2 gives 0.5), while a perspective camera only stores it.
    if (value < minimum_zoom) value = minimum_zoom;
    if (projection == ProjectionType::ortho) {
        VectorPtr scale = transform->get_scale();
        scale->set_x(1 / value);
        scale->set_y(1 / value);
        scale->set_z(1 / value);
    }
    zoom_ = value;
    return zoom_;
}

std::optional<double> Camera::set_ortho_left(std::optional<double> value) {
    return store_projection_value(ortho_left_, value);
}

std::optional<double> Camera::set_ortho_right(std::optional<double> value) {
    return store_projection_value(ortho_right_, value);
}

std::optional<double> Camera::set_ortho_top(std::optional<double> value) {
    return store_projection_value(ortho_top_, value);
}

std::optional<double> Camera::set_ortho_bottom(std::optional<double> value) {
    return store_projection_value(ortho_bottom_, value);
}

RectanglePtr Camera::set_viewport(RectanglePtr value) {
    check_not_null(value, "viewport");
    const CameraPtr self = weak_from_this().lock();
    projection_dirty = true;
    viewport_ = std::move(value);
    if (projection == ProjectionType::ortho) {
        // The orthographic pivot is the viewport's middle with w 0; set_pos then recomputes center
        // and transform position for the new size.
        transform->set_origin(Vector::create(viewport_->w() * 0.5, viewport_->h() * 0.5, 0, 0));
        set_pos(pos_);
    }
    return viewport_;
}

VectorPtr Camera::ortho_transform_pos() {
    VectorPtr local = transform->get_pos();
    // Left over from a perspective camera, the transform's position may be `pos` itself,
    // whose listeners lead back to set_pos: writing it would never end.
    if (local == pos_) local = transform->set_pos(local->clone());
    return local;
}

VectorPtr Camera::set_pos(VectorPtr value) {
    check_not_null(value, "pos");
    const CameraPtr self = weak_from_this().lock();
    pos_ = std::move(value);
    if (projection == ProjectionType::ortho) {
        double x = center_->x();
        double y = center_->y();
        // With no viewport yet, as during construct, the center keeps its own values; otherwise it
        // is pos plus half the viewport.
        if (viewport_) {
            x = pos_->x() + viewport_->w() * 0.5;
            y = pos_->y() + viewport_->h() * 0.5;
        }
        // refresh_pos_ and ignore_listeners keep these center writes from reaching set_center,
        // which would write pos in turn.
        refresh_pos_ = true;
        center_->ignore_listeners = true;
        center_->set_x(x);
        center_->set_y(y);
        center_->ignore_listeners = false;
        refresh_pos_ = false;
        // In ortho mode the transform position carries the center, not pos.
        VectorPtr local = ortho_transform_pos();
        local->set_x(x);
        local->set_y(y);
    } else if (projection == ProjectionType::perspective) {
        // In perspective mode the transform is given the pos vector itself.
        transform->set_pos(pos_);
    }
    // Any later change to a component of pos reruns set_pos with the same vector.
    Vector::Listen(*pos_, [weak = weak_from_this()](double value) {
        if (CameraPtr self = weak.lock()) self->_pos_changed(value);
    });
    return pos_;
}

VectorPtr Camera::set_center(VectorPtr value) {
    check_not_null(value, "center");
    const CameraPtr self = weak_from_this().lock();
    center_ = std::move(value);
    // Skipped while set_pos writes the center and until setup_ is cleared; otherwise pos becomes
    // center minus half the viewport, so center (500, 300) on 800 by 600 gives pos (100, 0),
    // written with pos listeners off.
    if (projection == ProjectionType::ortho && !refresh_pos_ && !setup_) {
        pos_->ignore_listeners = true;
        pos_->set_x(center_->x() - viewport_->w() * 0.5);
        pos_->set_y(center_->y() - viewport_->h() * 0.5);
        pos_->ignore_listeners = false;
        ortho_transform_pos()->set(center_->x(), center_->y(), center_->z(), center_->w);
    }
    // Any later change to a component of the center reruns set_center.
    Vector::Listen(*center_, [weak = weak_from_this()](double value) {
        if (CameraPtr self = weak.lock()) self->_center_changed(value);
    });
    return center_;
}

QuaternionPtr Camera::set_rotation(QuaternionPtr value) {
    check_not_null(value, "rotation");
    return transform->set_rotation(std::move(value));
}

VectorPtr Camera::set_scale(VectorPtr value) {
    check_not_null(value, "scale");
    return transform->set_scale(std::move(value));
}

void Camera::_pos_changed(double) {
    set_pos(pos_);
}

void Camera::_center_changed(double) {
    set_center(center_);
}

// A perspective screen point becomes the end of the ray cast through it; an orthographic one goes
// through the view matrix.
VectorPtr Camera::screen_point_to_world(const Vector& point) {
    if (projection == ProjectionType::perspective) return screen_point_to_ray(point)->end;
    return ortho_screen_to_world(point);
}

VectorPtr Camera::world_point_to_screen(const Vector& point, const RectanglePtr& viewport) {
    if (projection == ProjectionType::perspective)
        return persepective_world_to_screen(point, viewport);
    return ortho_world_to_screen(point);
}

// Orthographic mapping is affine: screen to world multiplies by the view matrix, world to screen
// by its inverse, with no projective divide.
VectorPtr Camera::ortho_screen_to_world(const Vector& point) {
    update_view_matrix();
    return affine(point, *view_matrix);
}

VectorPtr Camera::ortho_world_to_screen(const Vector& point) {
    update_view_matrix();
    return affine(point, *view_matrix_inverse);
}

// Projects to device coordinates, then scales -1..1 to the area, the given viewport when non-null:
// device (0.5, 0.5) on 800 by 600 gives (600, 150).
VectorPtr Camera::persepective_world_to_screen(const Vector& point, const RectanglePtr& viewport) {
    const RectanglePtr& area = viewport ? viewport : viewport_;
    VectorPtr device = project(point);
    double hw = area->w() * 0.5;
    double hh = area->h() * 0.5;
    // Device y points up, screen y down.
    return Vector::create(hw + device->x() * hw, hh - device->y() * hh, 0, 0);
}

// Projection times the inverse view matrix, in a fresh matrix each call, after the inverse is
// brought up to date.
MatrixPtr Camera::view_projection() {
    update_view_matrix();
    MatrixPtr m = Matrix::create();
    m->multiplyMatrices(*projection_matrix, *view_matrix_inverse);
    return m;
}

VectorPtr Camera::project(const Vector& point) {
    return projective(point, *view_projection());
}

// Inverts the view-projection to take device coordinates back to world space.
VectorPtr Camera::unproject(const Vector& point) {
    MatrixPtr m = view_projection();
    m->getInverse(*m);
    return projective(point, *m);
}

// Ray::create receives the camera as a shared pointer, so the camera must already be held by one.
std::shared_ptr<Ray> Camera::screen_point_to_ray(const Vector& point) {
    return Ray::create(point, shared_from_this());
}

}  // namespace pigment
