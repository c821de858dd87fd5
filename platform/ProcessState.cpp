/*
 * Keeps one function-local list of reset callbacks and runs them in the order they were
 * registered.
 */
#include "platform/ProcessState.h"

#include <vector>

namespace loom {

namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> list;
    return list;
}
}  // namespace

void ProcessState::on_reset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void ProcessState::reset() {
    for (size_t i = 0; i < resets().size(); ++i) {
        // A copy, since a reset that calls on_reset may reallocate the list under it.
        auto reset = resets()[i];
        reset();
    }
}

}  // namespace loom
