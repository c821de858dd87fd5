#pragma once

namespace kiln {

class Engine;

// Stand-in for the immediate drawing helpers until they are built; the engine makes and
// publishes one.
class Draw {
public:
    explicit Draw(Engine* core) : core(core) {}
    Engine* core = nullptr;
};

}  // namespace kiln
