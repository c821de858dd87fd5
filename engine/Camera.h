#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Entity.h"
#include "engine/SizeMode.h"
#include "utilities/tween/actuators/GenericActuator.h"
#include "render/Camera.h"
#include "render/CameraOptions.h"
#include "render/Quaternion.h"
#include "render/Rectangle.h"
#include "render/Vector.h"

namespace kiln {

class Camera;
using CameraPtr = std::shared_ptr<Camera>;

struct CameraOptions {
    // What a new view is made from when none is given; gets "<name>.view" as its camera name.
    pigment::CameraOptions camera = {};
    std::optional<std::string> name = std::nullopt;
    // The renderer camera to drive; made when none, and written back.
    pigment::CameraPtr view = nullptr;
    std::optional<loom::types::Json> no_scene = std::nullopt;
};

// An entity that drives one renderer camera, its view: the entity's position, rotation and
// scale go to the view, with a virtual size mapped onto the viewport by a size mode, bounds
// that keep the view inside a region, a shake that decays per frame and a tweened focus.
class Camera : public Entity {
public:
    static CameraPtr create();
    static CameraPtr create(CameraOptions& options);
    static CameraPtr create(CameraOptions&& options);
    ~Camera() override;

    pigment::VectorPtr size;
    SizeMode size_mode = SizeMode::fit;
    pigment::CameraPtr view;
    // The region the view stays in.
    pigment::RectanglePtr bounds;
    pigment::VectorPtr shake_vector;
    double shake_amount = 0;
    bool shaking = false;
    double minimum_shake = 0.1;
    // Applied to the view at the next update.
    pigment::VectorPtr update_view_pos;
    pigment::VectorPtr size_factor = pigment::Vector::create();
    pigment::VectorPtr final_pos;
    pigment::VectorPtr rotation_radian = pigment::Vector::create();
    pigment::QuaternionPtr rotation_cache = pigment::Quaternion::create();
    // True while the window-sized handler is registered.
    bool connected = false;

    pigment::RectanglePtr get_viewport() const;
    pigment::RectanglePtr set_viewport(pigment::RectanglePtr viewport);
    pigment::VectorPtr get_center() const;
    pigment::VectorPtr set_center(pigment::VectorPtr point);
    double get_minimum_zoom() const;
    // Does not clamp the current zoom again.
    double set_minimum_zoom(double value);
    double get_zoom() const;
    double set_zoom(double value);
    pigment::VectorPtr get_size() const { return size; }
    SizeMode get_size_mode() const { return size_mode; }
    // Applies the current size again with the new mode.
    SizeMode set_size_mode(SizeMode mode);
    // Null goes back to the plain viewport.
    pigment::VectorPtr set_size(const pigment::VectorPtr& value);
    // The window's new size is in the event's x and y.
    void handle_window_sized(const loom::types::WindowEvent& event);
    // Tweens the view's center to `point` (over 0.6 seconds when no duration is given); the
    // entity follows at every step. The actuator is the tween service's.
    std::shared_ptr<tween::actuators::GenericActuator> focus(
        const pigment::Vector& point, std::optional<double> duration = std::nullopt,
        std::function<void()> oncomplete = nullptr);
    pigment::VectorPtr screen_point_to_world(const pigment::Vector& point) const;
    pigment::VectorPtr world_point_to_screen(const pigment::Vector& point,
                                             const pigment::RectanglePtr& viewport = nullptr) const;
    void shake(double amount);

    // Per update: the shake, then the position waiting for the view.
    void update(double dt) override;
    void ondestroy() override;
    void set_pos_from_transform(const pigment::VectorPtr& pos) override;
    void set_rotation_from_transform(const pigment::QuaternionPtr& rotation) override;
    void set_scale_from_transform(const pigment::VectorPtr& scale) override;

private:
    Camera() = default;
    void construct(CameraOptions& options);
    Handler window_sized_handler();

    // The view's center as named values for the tween service, made on the first focus.
    std::shared_ptr<tween::NamedValues> center_values_;
};

}  // namespace kiln
