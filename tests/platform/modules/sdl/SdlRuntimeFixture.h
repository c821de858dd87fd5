#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/modules/sdl/Runtime.h"
#include "platform/sdl/Event.h"
#include "tests/platform/InputHost.h"
#include "tests/support/WorkingFolder.h"

namespace cellarnix::test {

inline loom::sdl::Event pack(const SDL_Event& event) {
    loom::sdl::Event packed;
    std::memcpy(packed.bytes.data(), &event, sizeof event);
    return packed;
}

// The SDL runtime module on a platform core that is not run: the test calls
// the module's operations itself. Log lines go to `lines`, host calls to
// `calls`. SDL is quit at the end unless the test shut the module down.
class SdlRuntimeTest : public testing::Test {
protected:
    SdlRuntimeTest() {
        loom::api::Debug::set_trace(
            [this](const std::string& line, const loom::api::TracePosition&) {
                lines.push_back(line);
            });
    }
    ~SdlRuntimeTest() override {
        if (runtime && !core->has_shutdown) runtime->shutdown();
        loom::api::Debug::reset_trace();
    }

    loom::modules::sdl::Runtime& make() {
        runtime = std::make_shared<loom::modules::sdl::Runtime>(core.get());
        core->runtime = runtime;
        return *runtime;
    }

    WorkingFolder folder;
    Calls routed;
    Calls calls;
    Calls lines;
    InputHost host{calls};
    std::shared_ptr<loom::Loom> core = make_idle_core(host, folder.folder(), routed);
    std::shared_ptr<loom::modules::sdl::Runtime> runtime;
};

}  // namespace cellarnix::test
