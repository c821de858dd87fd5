#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Objects.h"
#include "render/Services.h"

namespace kiln {

class Engine;

// Stand-in for the debug console until it is built: the calls the engine and the render path
// make on it, all doing nothing, as a headless engine's console does. A console (or a test)
// overrides them.
class Debug : public pigment::Profiler {
public:
    explicit Debug(Engine* core = nullptr) : core(core) {}

    Engine* core = nullptr;

    virtual void init() {}
    virtual void destroy() {}
    // Once per engine update, after the game's.
    virtual void process() {}
    // Once per rendered frame, after the game's post-render hook.
    virtual void render() {}
    virtual void create_debug_console() {}
    virtual void set_visible(bool visible) { (void)visible; }
    // The first of the console's views named `name`; the stand-in has none.
    virtual std::shared_ptr<Objects> get_view(const std::string& name) {
        (void)name;
        return nullptr;
    }

    // Opens the section named `tag`, made on its first use with the given maximum.
    void start(const std::string& tag, std::optional<double> max = std::nullopt) override {
        (void)tag;
        (void)max;
    }
    void end(const std::string& tag) override { (void)tag; }
};

}  // namespace kiln
