/*
 * Defines the shared service pointers, each empty until something sets it, and empties them
 * together whenever the process state is reset.
 */
#include "render/Services.h"

#include "utilities/base/resource/ResourceCache.h"
#include "render/common/Utils.h"
#include "platform/ProcessState.h"
#include "platform/systems/assets/Assets.h"
#include "render/Renderer.h"

namespace pigment {

std::shared_ptr<Renderer> Services::renderer;
std::shared_ptr<ScreenSize> Services::screen;
std::shared_ptr<kiln::utils::Utils> Services::utils;
std::shared_ptr<loom::systems::assets::Assets> Services::assets;
std::shared_ptr<Profiler> Services::profiler;
std::shared_ptr<kiln::resource::ResourceCache> Services::resources;

void Services::clear() {
    renderer.reset();
    screen.reset();
    utils.reset();
    assets.reset();
    profiler.reset();
    resources.reset();
}

namespace {
// The comma expression registers the reset hook during static initialisation, once per process.
const bool registered = (loom::ProcessState::on_reset([] { Services::clear(); }), true);
}

}  // namespace pigment
