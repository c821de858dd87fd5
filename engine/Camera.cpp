#include "engine/Camera.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/EngineEvent.h"
#include "engine/Kiln.h"
#include "utilities/tween/Animate.h"
#include "utilities/tween/NamedValues.h"
#include "utilities/tween/Record.h"
#include "utilities/tween/easing/Quad.h"
#include "platform/TextError.h"
#include "utilities/base/DebugError.h"
#include "render/Services.h"
#include "render/Spatial.h"
#include "render/VectorValues.h"
#include "render/common/GeometryUtils.h"
#include "render/common/Utils.h"

namespace kiln {

namespace {

using pigment::RectanglePtr;
using pigment::Vector;
using pigment::VectorPtr;

// The fields of a view's center as named values, the center read from the view at every use
// since the view replaces its center object when it is given a new one. Once the camera is
// destroyed they are gone, so a focus still running then ends without moving anything.
class CenterValues : public pigment::VectorValues {
public:
    CenterValues(std::weak_ptr<pigment::Camera> view, std::weak_ptr<Entity> owner)
        : view_(std::move(view)), owner_(std::move(owner)) {}

    bool gone() const override {
        auto owner = owner_.lock();
        return view_.expired() || !owner || owner->destroyed;
    }

protected:
    VectorPtr vector() const override {
        auto view = view_.lock();
        return view ? view->get_center() : nullptr;
    }

private:
    std::weak_ptr<pigment::Camera> view_;
    std::weak_ptr<Entity> owner_;
};

}  // namespace

CameraPtr Camera::create() {
    CameraOptions options{.no_scene = false};
    return create(options);
}

CameraPtr Camera::create(CameraOptions& options) {
    CameraPtr camera(new Camera());
    camera->construct(options);
    return camera;
}

CameraPtr Camera::create(CameraOptions&& options) {
    return create(options);
}

Camera::~Camera() = default;

void Camera::construct(CameraOptions& options) {
    std::string name = options.name.value_or("untitled camera");
    if (options.name) options.camera.camera_name = *options.name + ".view";
    if (!options.view) options.view = pigment::Camera::create(options.camera);
    view = options.view;
    EntityOptions entity{.name = name, .no_scene = options.no_scene};
    Entity::construct(entity);
    final_pos = view->get_pos();
}

RectanglePtr Camera::get_viewport() const {
    return view->get_viewport();
}

RectanglePtr Camera::set_viewport(RectanglePtr viewport) {
    return view->set_viewport(std::move(viewport));
}

VectorPtr Camera::get_center() const {
    return view->get_center();
}

// The camera's setters hold it: its position's listeners (the components' hooks) and those of
// its view may destroy it or let go of it. A destroyed camera's view is left as it was.
VectorPtr Camera::set_center(VectorPtr point) {
    const EntityPtr self = shared_from_this();
    const RectanglePtr viewport = get_viewport();
    const VectorPtr pos = get_pos();
    if (!pos) return nullptr;
    pos->set_xy(point->x() - viewport->w() * 0.5, point->y() - viewport->h() * 0.5);
    if (ending()) return nullptr;
    return view->set_center(std::move(point));
}

double Camera::get_minimum_zoom() const {
    return view->minimum_zoom;
}

double Camera::set_minimum_zoom(double value) {
    return view->minimum_zoom = value;
}

double Camera::get_zoom() const {
    return view->zoom();
}

double Camera::set_zoom(double value) {
    const EntityPtr self = shared_from_this();
    const std::shared_ptr<pigment::Camera> held = view;
    held->set_zoom(value);
    if (size && !ending()) {
        VectorPtr scale = held->transform->get_scale();
        scale->set_x(scale->x() * (1 / size_factor->x()));
        if (!ending()) scale->set_y(scale->y() * (1 / size_factor->y()));
    }
    return held->zoom();
}

SizeMode Camera::set_size_mode(SizeMode mode) {
    size_mode = mode;
    if (size) set_size(size);
    return size_mode;
}

Camera::Handler Camera::window_sized_handler() {
    std::weak_ptr<Entity> weak = weak_from_this();
    return Handler(weak, "_onwindowsized", [weak](const std::any& data) {
        auto self = std::static_pointer_cast<Camera>(weak.lock());
        const auto* event = std::any_cast<const loom::types::WindowEvent*>(&data);
        if (self && !self->destroyed && event && *event) self->handle_window_sized(**event);
    });
}

VectorPtr Camera::set_size(const VectorPtr& value) {
    const EntityPtr self = shared_from_this();
    // A destroyed camera has no view of its own left to size (and binds no handler again).
    if (ending()) return size;
    if (!value) {
        const RectanglePtr viewport = get_viewport();
        set_center(Vector::create(viewport->w() * 0.5, viewport->h() * 0.5));
        if (ending()) return size;
        size = nullptr;
        // The factor is the camera's own record, which game code may watch.
        size_factor->set_x(1);
        if (ending()) return size;
        size_factor->set_y(1);
        if (ending()) return size;
        set_zoom(get_zoom());
        if (ending()) return size;
        connected = false;
        if (Kiln::core) Kiln::off(EngineEvent::window_sizechanged, window_sized_handler());
        return size;
    }
    if (!connected && Kiln::core) {
        Kiln::on(EngineEvent::window_sizechanged, window_sized_handler());
        connected = true;
    }
    const RectanglePtr viewport = get_viewport();
    const double rx = viewport->w() / value->x();
    const double ry = viewport->h() / value->y();
    double larger = rx > ry ? rx : ry;
    double smaller = ry > rx ? rx : ry;
    if (std::isnan(rx) || std::isnan(ry)) {
        larger = smaller = std::numeric_limits<double>::quiet_NaN();
    }
    double fx = rx;
    double fy = ry;
    if (size_mode == SizeMode::fit) fx = fy = smaller;
    if (size_mode == SizeMode::cover) fx = fy = larger;
    // Copied first: `value` may be the current size, which the centring reads, and which
    // listeners below may replace.
    VectorPtr copy = Vector::create(value->x(), value->y(), value->z(), value->w);
    size_factor->set_x(fx);
    if (ending()) return size;
    size_factor->set_y(fy);
    if (ending()) return size;
    const double zoom = get_zoom();
    VectorPtr scale = view->transform->get_scale();
    scale->set_x(1 / (zoom * fx));
    if (ending()) return size;
    scale->set_y(1 / (zoom * fy));
    if (ending()) return size;
    set_center(Vector::create(copy->x() * 0.5, copy->y() * 0.5));
    if (ending()) return size;
    size = copy;
    return size;
}

void Camera::handle_window_sized(const loom::types::WindowEvent& event) {
    if (!size) return;
    const RectanglePtr old = get_viewport();
    // The view's handlers may destroy the camera; its handler holds it.
    set_viewport(
        pigment::Rectangle::create(old->x(), old->y(), event.x.value_or(0), event.y.value_or(0)));
    if (ending() || !size) return;
    set_size(size);
}

std::shared_ptr<tween::actuators::GenericActuator> Camera::focus(const Vector& point,
                                                                 std::optional<double> duration,
                                                                 std::function<void()> oncomplete) {
    if (!center_values_) center_values_ = std::make_shared<CenterValues>(view, weak_from_this());
    auto actuator =
        tween::Animate::tween(center_values_, duration.value_or(0.6),
                              tween::Record::create({{"x", point.x()}, {"y", point.y()}}), true);
    std::weak_ptr<Entity> weak = weak_from_this();
    actuator->onComplete(std::move(oncomplete))
        ->ease(tween::easing::Quad::get_easeInOut())
        ->onUpdate([weak] {
            auto self = std::static_pointer_cast<Camera>(weak.lock());
            if (!self || self->destroyed) return;
            const VectorPtr at = self->view->get_pos();
            self->get_pos()->set_xy(at->x(), at->y());
        });
    return actuator;
}

VectorPtr Camera::screen_point_to_world(const Vector& point) const {
    return view->screen_point_to_world(point);
}

VectorPtr Camera::world_point_to_screen(const Vector& point, const RectanglePtr& viewport) const {
    return view->world_point_to_screen(point, viewport);
}

void Camera::shake(double amount) {
    shake_amount = amount;
    shaking = true;
}

void Camera::update(double /*dt*/) {
    // The view's position (`final_pos`) may have listeners that destroy the camera; the
    // update step holds it.
    if (shaking) {
        const VectorPtr pos = get_pos();
        const VectorPtr at = final_pos;
        at->set_xyz(pos->x(), pos->y(), pos->z());
        if (ending()) return;
        DebugError::assert_not_null(pigment::Services::utils, "Kiln.utils");
        shake_vector = pigment::Services::utils->geometry->random_point_in_unit_circle();
        shake_vector->set_xyz(shake_vector->x() * shake_amount, shake_vector->y() * shake_amount,
                              shake_vector->z() * shake_amount);
        shake_amount *= 0.9;
        if (minimum_shake >= shake_amount) {
            shake_amount = 0;
            shaking = false;
        }
        at->add_xyz(shake_vector->x(), shake_vector->y(), shake_vector->z());
        if (ending()) return;
        update_view_pos = at;
    }
    if (update_view_pos && view) {
        const VectorPtr to = std::exchange(update_view_pos, nullptr);
        const std::shared_ptr<pigment::Camera> held = view;
        held->set_pos(Vector::create(to->x(), to->y(), to->z(), to->w));
    }
}

void Camera::ondestroy() {
    Entity::ondestroy();
    // The size's window handler would otherwise outlive the camera.
    if (connected && Kiln::core) Kiln::off(EngineEvent::window_sizechanged, window_sized_handler());
    connected = false;
}

void Camera::set_pos_from_transform(const VectorPtr& pos) {
    double x = pos->x();
    double y = pos->y();
    if (bounds && view) {
        const RectanglePtr viewport = get_viewport();
        // The whole view stays inside: its left edge from b.x to b.x + b.w - width.
        if (x < bounds->x()) x = bounds->x();
        if (y < bounds->y()) y = bounds->y();
        if (x > bounds->x() + bounds->w() - viewport->w()) {
            x = bounds->x() + bounds->w() - viewport->w();
        }
        if (y > bounds->y() + bounds->h() - viewport->h()) {
            y = bounds->y() + bounds->h() - viewport->h();
        }
    }
    const bool ignoring = pos->ignore_listeners;
    pos->ignore_listeners = true;
    pos->set_xy(x, y);
    pos->ignore_listeners = ignoring;
    Entity::set_pos_from_transform(pos);
    // A component's hook may have destroyed the camera: its view is left as it was.
    if (!ending()) update_view_pos = pos;
}

void Camera::set_rotation_from_transform(const pigment::QuaternionPtr& rotation) {
    Entity::set_rotation_from_transform(rotation);
    if (view && !ending()) view->transform->get_local()->set_rotation(rotation);
}

void Camera::set_scale_from_transform(const VectorPtr& scale) {
    Entity::set_scale_from_transform(scale);
    if (view && !ending()) view->transform->get_local()->set_scale(scale);
}

}  // namespace kiln
