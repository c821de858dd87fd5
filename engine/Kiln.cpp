#include "engine/Kiln.h"

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Timer.h"
#include "engine/utils/Utils.h"
#include "platform/ProcessState.h"

namespace kiln {

// Defined here rather than inline so that every use links this file, and with
// it the reset below.
std::shared_ptr<pigment::Renderer> Kiln::renderer;
std::shared_ptr<loom::systems::assets::Assets> Kiln::assets;
std::shared_ptr<utils::Utils> Kiln::utils;
std::shared_ptr<Resources> Kiln::resources;
std::shared_ptr<Screen> Kiln::screen;
std::shared_ptr<Timer> Kiln::timer;
std::shared_ptr<Debug> Kiln::debug;

namespace {
const bool registered = (loom::ProcessState::on_reset([] {
                             Kiln::renderer.reset();
                             Kiln::assets.reset();
                             Kiln::utils.reset();
                             Kiln::resources.reset();
                             Kiln::screen.reset();
                             Kiln::timer.reset();
                             Kiln::debug.reset();
                         }),
                         true);
}  // namespace

}  // namespace kiln
