#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/api/Emitter.h"

namespace kiln {

// The engine's dispatcher for integer event ids (the engine's own events, a
// scene's, an entity's). It dispatches as the platform emitter does, removals
// queued by `off` included, and can be destroyed: afterwards it is inert.
// Event data is a std::any; records that the engine refills and hands out
// travel as pointers to them, valid during the call.
class Emitter {
public:
    using Handler = loom::api::Emitter::EventHandler;
    using Connection = loom::api::Emitter::Binding;
    using Connections = std::vector<std::shared_ptr<Connection>>;

    Emitter();
    virtual ~Emitter() = default;
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    // Calls the handlers of `event` in binding order; nothing once destroyed.
    void emit(int32_t event, const std::any& data = {});
    // Binds `handler` unless it is bound to `event` already; a null handler is
    // refused at once rather than failing at some later emit. Handlers whose
    // owners are gone (freed without unbinding) are dropped along the way.
    void on(int32_t event, Handler handler);
    // Queues the removal; false when `event` has no handlers or once destroyed.
    bool off(int32_t event, const Handler& handler);
    // The records of `handler`'s bindings, newest first (the emitter's own
    // records, not copies); none once destroyed.
    std::optional<Connections> connections(const Handler& handler) const;

    // Drops every binding and voids the records handed out. A dispatch running
    // meanwhile finishes its walk.
    void emitter_destroy();

private:
    // Unbinds the handlers whose owners are gone, after as many bindings as
    // were left by the last sweep.
    void sweep();

    // Shared so that a dispatch keeps it while a handler destroys the emitter.
    std::shared_ptr<loom::api::Emitter> core_;
    size_t bound_since_sweep_ = 0;
    size_t sweep_after_ = 16;
};

}  // namespace kiln
