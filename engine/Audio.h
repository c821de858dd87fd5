#pragma once

namespace kiln {

class Engine;

// Stand-in for the engine's sound service until audio playback is built: the lifecycle the
// engine drives, doing nothing.
class Audio {
public:
    explicit Audio(Engine* core) : core(core) {}
    Engine* core = nullptr;

    void init() {}
    void process() {}
    void destroy() {}
};

}  // namespace kiln
