#pragma once

#include <functional>

namespace loom {

// Process-wide state (queues, registries, clocks, installed outputs) registers
// a reset here, so that tests can start from a clean process state.
class ProcessState {
public:
    static void on_reset(std::function<void()> reset);
    static void reset();
};

}  // namespace loom
