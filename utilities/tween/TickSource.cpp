/*
 * Holds the single installed tick source in a function-local static, with a counter that each set
 * raises, so a clock can tell a new engine from the one it subscribed to.
 */
#include "utilities/tween/TickSource.h"

#include <utility>

#include "platform/ProcessState.h"

namespace kiln::tween {

namespace {

struct State {
    TickSource source;
    uint64_t generation = 0;
};

State& state() {
    static State value;
    return value;
}

// A reset empties the source but leaves the generation count as it was.
const bool registered = (loom::ProcessState::on_reset([] { state().source = TickSource{}; }), true);

}  // namespace

const TickSource& TickSource::current() {
    return state().source;
}

void TickSource::set(TickSource source) {
    state().source = std::move(source);
    ++state().generation;
}

uint64_t TickSource::generation() {
    return state().generation;
}

}  // namespace kiln::tween
