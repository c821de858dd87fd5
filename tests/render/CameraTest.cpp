/*
 * Tests the camera against engine services set up by the fixture: an 800 x 600 screen and a
 * renderer whose state cache runs without a GL context, except in CameraGLTest, which runs over a
 * real context. Each test builds a camera through Camera::create, changes it through setters,
 * options or in-place writes to vectors it returns, and then reads back pos, center, transform,
 * matrices or render state. process is the step that turns dirty flags into matrix uploads, target
 * following and culling and depth switches, so most checks of those come after a call to it. The
 * services are static, so tests that swap the renderer or screen rely on SetUp installing fresh
 * ones each time.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/Kiln.h"
#include "utilities/base/DebugError.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Float32Array.h"
#include "platform/types/StartupSettings.h"
#include "render/Camera.h"
#include "render/Matrix.h"
#include "render/Quaternion.h"
#include "render/Rectangle.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/Vector.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/CameraFixture.h"
#include "tests/support/GLContext.h"

namespace {

using kiln::Kiln;
using loom::api::buffers::Float32Array;
using opengl::GLCalls;
using pigment::Camera;
using pigment::CameraOptions;
using pigment::CameraPtr;
using pigment::FOVType;
using pigment::ProjectionType;
using pigment::Rectangle;
using pigment::Vector;
using pigment::VectorPtr;

using CameraTest = cellarnix::test::CameraFixture;

// With no options the camera spans the whole screen. pos is the top-left corner (0, 0), and center
// is pos plus half the viewport, (400, 300). The expected fov_y matches 2 * atan(tan(60 / 2) /
// 1.5) in degrees, about 42.10, so a horizontal 60 degrees over a 3:2 aspect is narrower
// vertically.
TEST_F(CameraTest, ANewCameraIsOrthographicOverTheWholeScreen) {
    CameraPtr camera = Camera::create();
    EXPECT_EQ(camera->projection, ProjectionType::ortho);
    EXPECT_EQ(camera->name, "camera");
    EXPECT_EQ(camera->get_viewport()->toString(), "{ x:0, y:0, w:800, h:600 }");
    expect_point(camera->get_pos(), 0, 0);
    expect_point(camera->get_center(), 400, 300);
    EXPECT_EQ(camera->zoom(), 1);
    EXPECT_EQ(camera->near(), 1000);
    EXPECT_EQ(camera->far(), -1000);
    EXPECT_EQ(camera->fov(), 60);
    EXPECT_EQ(camera->fov_type(), FOVType::horizontal);
    EXPECT_EQ(camera->aspect(), 1.5);
    EXPECT_NEAR(camera->fov_y, 42.1034489, 1e-7);
    EXPECT_FALSE(camera->cull_backfaces);
    EXPECT_FALSE(camera->depth_test);
    EXPECT_FALSE(camera->target());
    EXPECT_FALSE(camera->projection_dirty);
    EXPECT_FALSE(camera->transform_dirty);

    // Near 1000 and far -1000 give these two entries.
    EXPECT_EQ(camera->projection_matrix->elements.get(10), 0.001);
    EXPECT_EQ(camera->projection_matrix->elements.get(14), 0);
    // World (0, 0) is the top-left corner of clip space, (w, h) the bottom-right one.
    expect_point(camera->project(*Vector::create(0, 0, 0, 1)), -1, 1);
    expect_point(camera->project(*Vector::create(800, 600, 0, 1)), 1, -1);

    // The uploads are the matrices' own float buffers, and the view matrix is the transform's.
    EXPECT_EQ(camera->proj_arr, camera->projection_matrix->float_copy());
    EXPECT_EQ(camera->view_inverse_arr, camera->view_matrix_inverse->float_copy());
    EXPECT_EQ(camera->view_matrix, camera->transform->get_world()->get_matrix());
}

// The options are written back by create: after the call they hold the default projection and the
// viewport the camera made from the screen, which is the same object the camera uses.
TEST_F(CameraTest, OptionsComeBackWithWhatTheCameraFilledIn) {
    CameraOptions options{.camera_name = "hud"};
    CameraPtr camera = Camera::create(options);
    EXPECT_EQ(camera->name, "hud");
    EXPECT_EQ(options.projection, ProjectionType::ortho);
    ASSERT_TRUE(options.viewport);
    EXPECT_EQ(options.viewport, camera->get_viewport());
    EXPECT_EQ(options.viewport->toString(), "{ x:0, y:0, w:800, h:600 }");

    // A given viewport is used as it is, not copied.
    auto viewport = Rectangle::create(10, 20, 300, 200);
    CameraOptions given{.viewport = viewport};
    EXPECT_EQ(Camera::create(given)->get_viewport(), viewport);
}

// In ortho three positions are tied. pos is the viewport's top-left in world space, center is pos
// plus half the viewport size, and the transform's position is the center. Setting pos (10, 20)
// puts center and transform at (410, 320), and setting center (400, 300) gives pos (0, 0).
TEST_F(CameraTest, OrthographicPosCenterAndTransformStayInStep) {
    CameraPtr camera = ortho_800x600();
    camera->set_pos(Vector::create(10, 20));
    expect_point(camera->get_center(), 410, 320);
    expect_point(camera->transform->get_pos(), 410, 320);

    camera->set_center(Vector::create(400, 300));
    expect_point(camera->get_pos(), 0, 0);
    expect_point(camera->transform->get_pos(), 400, 300);

    // Components written in place run the setters again.
    camera->get_pos()->set_x(50);
    expect_point(camera->get_center(), 450, 300);
    expect_point(camera->transform->get_pos(), 450, 300);
    // Writing center's y as 310 moves pos y by the same 10, and pos x stays at the 50 from the
    // write before.
    camera->get_center()->set_y(310);
    expect_point(camera->get_pos(), 50, 10);
    expect_point(camera->transform->get_pos(), 450, 310);

    // A new viewport size moves the center, not pos.
    camera->set_viewport(Rectangle::create(0, 0, 400, 200));
    expect_point(camera->get_pos(), 50, 10);
    // Center is pos (50, 10) plus half of 400 x 200, so (250, 110), and the transform's origin
    // becomes that half size, (200, 100).
    expect_point(camera->get_center(), 250, 110);
    expect_point(camera->transform->get_origin(), 200, 100);
    // A viewport change only marks the projection for the next process.
    EXPECT_TRUE(camera->projection_dirty);
}

// set_zoom returns the value it kept, so 0 comes back as the 0.01 floor. In ortho the scale is the
// inverse on all three axes, 1 / 0.01 = 100 and 1 / 2 = 0.5, while pos and center stay where they
// were.
TEST_F(CameraTest, ZoomIsClampedAndScalesOnlyAnOrthographicTransform) {
    CameraPtr camera = ortho_800x600();
    camera->set_pos(Vector::create(10, 20));

    EXPECT_EQ(camera->set_zoom(0), 0.01);
    EXPECT_EQ(camera->zoom(), 0.01);
    expect_point(camera->get_scale(), 100, 100, 100);

    EXPECT_EQ(camera->set_zoom(2), 2);
    expect_point(camera->get_scale(), 0.5, 0.5, 0.5);
    expect_point(camera->get_pos(), 10, 20);
    expect_point(camera->get_center(), 410, 320);

    // In perspective the zoom is still stored and returned, but the scale keeps the 0.5 from the
    // last orthographic zoom.
    camera->set_perspective({});
    EXPECT_EQ(camera->set_zoom(4), 4);
    expect_point(camera->get_scale(), 0.5, 0.5, 0.5);
}

// Each expected fov_y matches 2 * atan(tan(fov / 2) / aspect) for a horizontal fov, and the fov
// itself for a vertical one. For example 90 over aspect 2 gives 2 * atan(0.5), about 53.13, and
// any fov over aspect 1 comes out unchanged.
TEST_F(CameraTest, TheVerticalFieldOfViewFollowsFovTypeAndAspect) {
    struct Case {
        double fov;
        FOVType type;
        double aspect;
        double fov_y;
    } cases[] = {
        {90, FOVType::horizontal, 2, 53.1301024},
        {90, FOVType::vertical, 2, 90},
        {60, FOVType::horizontal, 1.5, 42.1034489},
        {60, FOVType::horizontal, 1, 60},
    };
    for (const Case& c : cases) {
        CameraPtr camera = Camera::create();
        camera->set_aspect(c.aspect);
        camera->set_fov_type(c.type);
        // The flag is cleared so the check below sees what set_fov marks, not what the earlier
        // setters did.
        camera->projection_dirty = false;
        EXPECT_EQ(camera->set_fov(c.fov), c.fov);
        EXPECT_NEAR(camera->fov_y, c.fov_y, 1e-7) << c.fov << " " << to_string(c.type);
        EXPECT_TRUE(camera->projection_dirty);
    }
}

// fov_y is derived again only when fov, fov_type or a merge of options changes, and set_aspect
// alone leaves the old angle. That is why 53.13 survives the switch to aspect 1 until set_fov_type
// recomputes it as 90.
TEST_F(CameraTest, OnlyFovFovTypeAndMergesDeriveTheVerticalAngleAgain) {
    CameraPtr camera = Camera::create();
    camera->set_aspect(2);
    camera->set_fov(90);
    EXPECT_NEAR(camera->fov_y, 53.1301024, 1e-7);

    camera->set_aspect(1);
    EXPECT_NEAR(camera->fov_y, 53.1301024, 1e-7);
    camera->set_fov_type(FOVType::horizontal);
    EXPECT_NEAR(camera->fov_y, 90, 1e-7);

    // A merge without fov_type turns a vertical camera back to horizontal.
    camera->set_aspect(2);
    camera->set_fov_type(FOVType::vertical);
    EXPECT_EQ(camera->fov_y, 90);
    // The merge also brings projection back to ortho, and fov_y is derived over the aspect 2 set
    // just before, giving 53.13 again.
    camera->_merge_options({});
    EXPECT_EQ(camera->fov_type(), FOVType::horizontal);
    EXPECT_NEAR(camera->fov_y, 53.1301024, 1e-7);
    EXPECT_EQ(camera->projection, ProjectionType::ortho);

    // With a vertical type, fov_y is the fov exactly as given.
    camera->_merge_options({.aspect = 1, .fov = 120, .fov_type = FOVType::vertical});
    EXPECT_EQ(camera->fov(), 120);
    EXPECT_EQ(camera->fov_y, 120);
}

// Switching to perspective turns cull_backfaces and depth_test on unless the options say
// otherwise. It also zeroes the transform's origin, which in ortho was the half-viewport pivot.
TEST_F(CameraTest, PerspectiveDropsThePivotAndTurnsCullingAndDepthOn) {
    CameraPtr camera = ortho_800x600();
    camera->process();
    camera->set_perspective({});
    EXPECT_EQ(camera->projection, ProjectionType::perspective);
    EXPECT_TRUE(camera->cull_backfaces);
    EXPECT_TRUE(camera->depth_test);
    expect_point(camera->transform->get_origin(), 0, 0, 0);
    // The transform keeps the position last written under the orthographic rules, and the
    // view matrix no longer carries the old pivot.
    camera->process();
    EXPECT_EQ(camera->view_matrix->getPosition()->toString(), "{ x:400, y:300, z:0 }");

    // Options passed to set_perspective override its defaults; cull_backfaces stays on from the
    // default.
    camera->set_perspective({.depth_test = false});
    EXPECT_TRUE(camera->cull_backfaces);
    EXPECT_FALSE(camera->depth_test);

    // Ortho options override in the same way: the culling asked for is on, and depth_test is off.
    camera->set_ortho({.cull_backfaces = true});
    EXPECT_TRUE(camera->cull_backfaces);
    EXPECT_FALSE(camera->depth_test);
}

// In perspective, set_pos hands the given vector to the transform itself, so the transform's
// position is the same object as eye.
TEST_F(CameraTest, BackToOrthographicThePerspectiveEyeIsLetGo) {
    CameraPtr camera = perspective_800x600();
    VectorPtr eye = Vector::create(1, 2, 3);
    camera->set_pos(eye);
    EXPECT_EQ(camera->transform->get_pos(), eye);

    // After set_ortho the transform holds its own vector. Writing eye's x as 10 still moves the
    // camera, which reads it as pos (10, 2) and puts center and transform at pos plus (400, 300).
    camera->set_ortho({});
    eye->set_x(10);
    expect_point(camera->get_center(), 410, 302);
    expect_point(camera->transform->get_pos(), 410, 302, 3);
    EXPECT_NE(camera->transform->get_pos(), eye);
    expect_point(eye, 10, 2, 3);

    // Setting center gives pos (0, 0), and pos keeps the z of 3 carried from eye, while the
    // transform's z is 0.
    camera->set_center(Vector::create(400, 300));
    expect_point(camera->get_pos(), 0, 0, 3);
    expect_point(camera->transform->get_pos(), 400, 300);
}

// With a target set, each process turns the view toward it, so the target point projects to the
// screen middle, (400, 300).
TEST_F(CameraTest, ATargetTurnsTheViewOnEveryProcessUntilItIsCleared) {
    CameraPtr camera = perspective_800x600();
    VectorPtr target = Vector::create(10, 0, 0);
    camera->set_target(target);
    camera->process();
    expect_point(camera->world_point_to_screen(*target), 400, 300, 0, 1e-6);

    // The target moved in place is followed.
    target->set_xyz(0, 0, 10);
    camera->process();
    expect_point(camera->world_point_to_screen(*target), 400, 300, 0, 1e-6);

    // Clearing the target marks look_at_dirty. After that, process leaves a rotation written by
    // hand as it is instead of turning it toward a point.
    camera->set_target(nullptr);
    EXPECT_TRUE(camera->look_at_dirty);
    camera->get_rotation()->set(0, 0, 0, 1);
    camera->process();
    EXPECT_EQ(camera->get_rotation()->toString(), "{ x:0, y:0, z:0, w:1 }");
}

// A custom projection is uploaded only when projection_dirty is set. Its first upload is the
// identity, with element 0 equal to 1, and the camera starts without backface culling.
TEST_F(CameraTest, ACustomProjectionIsUploadedOnlyWhenMarkedDirty) {
    CameraOptions options{.projection = ProjectionType::custom};
    CameraPtr camera = Camera::create(options);
    EXPECT_FALSE(camera->cull_backfaces);
    ASSERT_TRUE(camera->proj_arr);
    EXPECT_EQ(Float32Array::get(*camera->proj_arr, 0), 1);

    camera->projection_matrix->makeScale(2, 3, 4);
    camera->process();
    // It is still 1 because changing the matrix does not mark it, so process skips the upload.
    EXPECT_EQ(Float32Array::get(*camera->proj_arr, 0), 1);
    camera->projection_dirty = true;
    camera->process();
    // Element 0 is the uploaded x scale, 2, and element 5 is the y scale, 3.
    EXPECT_EQ(Float32Array::get(*camera->proj_arr, 0), 2);
    EXPECT_EQ(camera->projection_matrix->elements.get(5), 3);
}

// Explicit top and bottom replace the viewport's bounds. Top 600 and bottom 0 flip y, so world y 0
// maps to clip -1 and y 600 maps to clip 1.
TEST_F(CameraTest, OrthographicBoundsCanTurnTheYAxisUp) {
    CameraPtr camera = ortho_800x600();
    camera->set_ortho_top(600);
    camera->set_ortho_bottom(0);
    camera->process();
    expect_point(camera->project(*Vector::create(0, 0, 0, 1)), -1, -1);
    expect_point(camera->project(*Vector::create(0, 600, 0, 1)), -1, 1);

    // std::nullopt brings back the bound taken from the viewport. With left -800, x 0 maps to clip
    // 0 and x 800 to clip 1, so x spans -800 to 800, and y 0 is at clip 1 again.
    camera->set_ortho_top(std::nullopt);
    camera->set_ortho_bottom(std::nullopt);
    camera->set_ortho_left(-800);
    camera->process();
    expect_point(camera->project(*Vector::create(0, 0, 0, 1)), 0, 1);
    expect_point(camera->project(*Vector::create(800, 0, 0, 1)), 1, 1);
}

// The renderer's state cache starts with culling off. process pushes the camera's culling and
// depth settings into the cache, and the Enable count shows GL is called only when a value
// changes.
TEST_F(CameraTest, ProcessSwitchesCullingAndDepthOnlyOnChange) {
    CameraPtr camera = Camera::create();
    EXPECT_FALSE(state().cull_face());

    camera->set_perspective({});
    // The count is taken after set_perspective, so the one extra Enable is process turning culling
    // on.
    uint64_t enables = GLCalls::calls(GLCalls::Entry::Enable);
    camera->process();
    EXPECT_TRUE(state().cull_face());
    // The configuration asks for no depth buffer.
    EXPECT_FALSE(state().depth_test());
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::Enable), enables + 1);
    // A second process with nothing changed makes no further Enable call.
    camera->process();
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::Enable), enables + 1);

    // A config with a depth buffer lets the camera's depth_test reach the state. Before it, the
    // camera asked for depth and the state stayed off.
    pigment::Services::renderer->core.config = std::make_shared<loom::types::StartupSettings>();
    pigment::Services::renderer->core.config->render.depth = 1;
    camera->process();
    EXPECT_TRUE(state().depth_test());

    // Back in ortho with default options, process turns both switches off.
    camera->set_ortho({});
    camera->process();
    EXPECT_FALSE(state().cull_face());
    EXPECT_FALSE(state().depth_test());

    // apply_state writes one GL switch straight into the camera's renderer state, without process.
    camera->apply_state(GL_CULL_FACE, true);
    EXPECT_TRUE(state().cull_face());
}

// With only the renderer null, its assertion fires. With the screen and the renderer both null,
// the error names the screen, so create checks the screen before the renderer.
TEST_F(CameraTest, TheScreenAndTheRendererMustExist) {
    pigment::Services::renderer = nullptr;
    try {
        Camera::create();
        FAIL() << "no error";
    } catch (const kiln::DebugError& e) {
        EXPECT_EQ(e.text(), "null_assertion(Kiln.renderer was null)");
    }
    Kiln::screen = nullptr;
    pigment::Services::screen = Kiln::screen;
    try {
        Camera::create();
        FAIL() << "no error";
    } catch (const loom::api::DebugError& e) {
        EXPECT_EQ(e.text(), "null_assertion(Kiln.screen was null)");
    }
}

// Each setter asserts its argument before storing it. A refused call throws with the argument's
// name in the text, and pos is still the same vector object afterwards.
TEST_F(CameraTest, NullValuesAreRefusedAndChangeNothing) {
    CameraPtr camera = ortho_800x600();
    VectorPtr pos = camera->get_pos();
    auto expect_refused = [](const auto& call, const std::string& text) {
        try {
            call();
            FAIL() << "no error for " << text;
        } catch (const kiln::DebugError& e) {
            EXPECT_EQ(e.text(), text);
        }
    };
    expect_refused([&] { camera->set_pos(nullptr); }, "null_assertion(pos was null)");
    expect_refused([&] { camera->set_center(nullptr); }, "null_assertion(center was null)");
    expect_refused([&] { camera->set_viewport(nullptr); }, "null_assertion(viewport was null)");
    expect_refused([&] { camera->set_rotation(nullptr); }, "null_assertion(rotation was null)");
    expect_refused([&] { camera->set_scale(nullptr); }, "null_assertion(scale was null)");
    EXPECT_EQ(camera->get_pos(), pos);
    EXPECT_TRUE(camera->get_center());
    EXPECT_TRUE(camera->get_viewport());
    EXPECT_TRUE(camera->get_rotation());
    EXPECT_TRUE(camera->get_scale());
}

// The camera's pos and center vectors hold no strong reference back to it. Once the last CameraPtr
// is dropped the camera is gone, and writing the vectors then only changes the vectors.
TEST_F(CameraTest, VectorsOutlivingTheCameraDoNotKeepItAlive) {
    CameraPtr camera = Camera::create();
    VectorPtr pos = camera->get_pos();
    VectorPtr center = camera->get_center();
    std::weak_ptr<Camera> weak = camera;
    camera.reset();
    EXPECT_TRUE(weak.expired());
    pos->set_x(5);
    center->set_y(7);
    expect_point(pos, 5, 0);
}

// A value outside the enum prints as its bare number, here 7.
TEST(CameraEnums, PrintWithTheirTypeName) {
    EXPECT_EQ(to_string(ProjectionType::ortho), "ProjectionType.ortho");
    EXPECT_EQ(to_string(ProjectionType::perspective), "ProjectionType.perspective");
    EXPECT_EQ(to_string(ProjectionType::custom), "ProjectionType.custom");
    EXPECT_EQ(to_string(FOVType::vertical), "FOVType.vertical");
    EXPECT_EQ(to_string(FOVType::horizontal), "FOVType.horizontal");
    EXPECT_EQ(to_string(static_cast<ProjectionType>(7)), "7");
}

// The switches reach GL itself.
class CameraGLTest : public cellarnix::test::GLTest {
protected:
    // This sets up a real GL context, a 64 x 64 screen and a config with a depth buffer, so depth
    // testing can actually be switched on.
    void SetUp() override {
        GLTest::SetUp();
        cellarnix::test::install_camera_services(64, 64);
        pigment::Services::renderer->core.config = std::make_shared<loom::types::StartupSettings>();
        pigment::Services::renderer->core.config->render.depth = 1;
    }
};

// create already applies the perspective defaults to GL, before any process. Ortho with depth_test
// asked for keeps depth on and drops culling.
TEST_P(CameraGLTest, ProcessSetsCullingAndDepthTesting) {
    using cellarnix::test::GLContext;
    CameraOptions options{.projection = ProjectionType::perspective};
    CameraPtr camera = Camera::create(options);
    EXPECT_TRUE(GLContext::enabled(GL_CULL_FACE));
    EXPECT_TRUE(GLContext::enabled(GL_DEPTH_TEST));

    camera->set_ortho({.depth_test = true});
    camera->process();
    EXPECT_FALSE(GLContext::enabled(GL_CULL_FACE));
    EXPECT_TRUE(GLContext::enabled(GL_DEPTH_TEST));
}

CELLARNIX_GL_PROFILES(CameraGLTest);

}  // namespace

namespace {

// A renderer of its own beside the engine's, with its own state cache.
std::shared_ptr<pigment::Renderer> second_renderer() {
    // The state cache is built on the renderer it belongs to, so state applied through it lands on
    // this renderer, not on the engine's.
    auto made = std::make_shared<pigment::Renderer>();
    made->state = std::make_shared<pigment::RenderState>(*made);
    return made;
}

// A renderer passed in the options is kept as given. Culling applied through the camera shows in
// that renderer's cache and not in the engine's.
TEST_F(CameraTest, StateGoesToTheRendererTheCameraBelongsTo) {
    auto own = second_renderer();
    CameraOptions options = Camera::default_camera_options();
    options.renderer = own.get();
    CameraPtr owned = Camera::create(options);
    EXPECT_EQ(owned->renderer, own.get());
    owned->apply_state(GL_CULL_FACE, true);
    EXPECT_TRUE(own->state->cull_face());
    EXPECT_FALSE(state().cull_face());

    // Made without one, a camera keeps the engine's renderer of that moment.
    const auto engine = pigment::Services::renderer;
    CameraPtr plain = Camera::create();
    // Replacing the engine's renderer after create does not move the camera: its state still goes
    // to the renderer captured at create.
    pigment::Services::renderer = second_renderer();
    plain->apply_state(GL_CULL_FACE, true);
    EXPECT_TRUE(engine->state->cull_face());
    EXPECT_FALSE(pigment::Services::renderer->state->cull_face());
}

}  // namespace
