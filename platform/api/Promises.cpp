/*
 * Drives the promise scheduler's two queues: next starts queued executor jobs one at a time, and
 * step drains the deferred reaction calls.
 */
#include "platform/api/Promises.h"

#include "platform/ProcessState.h"

namespace loom::api {

namespace {
// A process reset empties both queues, so no job or deferred call carries over into the next run.
const bool registered = (ProcessState::on_reset([] {
                             Promises::calls.clear();
                             Promises::defers.clear();
                         }),
                         true);
}  // namespace

void Promises::step() {
    next();
    while (!defers.empty()) {
        Deferred call = std::move(defers.front());
        defers.pop_front();
        call.f(call.a);
    }
}

void Promises::next() {
    if (calls.empty()) return;
    Job job = std::move(calls.front());
    // Popped before running, so a job that queues more jobs or calls next sees only the rest.
    calls.pop_front();
    job();
}

void Promises::defer(Call f, std::any a) {
    if (f) defers.push_back(Deferred{std::move(f), std::move(a)});
}

void Promises::queue(Job f) {
    (void)registered;
    if (f) calls.push_back(std::move(f));
}

}  // namespace loom::api
