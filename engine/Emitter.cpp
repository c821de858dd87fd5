/*
 * Wraps a shared platform emitter: emit, on and off forward to it while it is held, and
 * emitter_destroy voids the records and drops it, after which every call is a no-op. Each on first
 * runs sweep, which now and then unbinds handlers whose owners expired.
 */
#include "engine/Emitter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "utilities/base/DebugError.h"

namespace kiln {

Emitter::Emitter() : core_(std::make_shared<loom::api::Emitter>()) {}

void Emitter::emit(int32_t event, const std::any& data) {
    if (auto core = core_) core->emit(event, data);
}

void Emitter::on(int32_t event, Handler handler) {
    if (!core_) return;
    DebugError::assert_not_null(handler, "handler");
    sweep();
    core_->on(event, std::move(handler));
}

void Emitter::sweep() {
    // For example, with sweep_after_ at 16 the sixteenth binding sweeps; if 40 bindings survive,
    // the next sweep comes after 40 more bindings.
    if (++bound_since_sweep_ < sweep_after_) return;
    bound_since_sweep_ = 0;
    std::vector<Connection> expired;
    for (const auto& record : core_->connected()) {
        if (record->handler.expired()) expired.push_back(*record);
    }
    // The expired records are copied out first, and off is called for each afterwards, not inside
    // the walk over connected().
    for (const Connection& record : expired) core_->off(record.event, record.handler);
    // The next one after as many bindings as are left, so that each pays a constant share.
    sweep_after_ = std::max<size_t>(core_->connected().size(), 16);
}

bool Emitter::off(int32_t event, const Handler& handler) {
    return core_ ? core_->off(event, handler) : false;
}

std::optional<Emitter::Connections> Emitter::connections(const Handler& handler) const {
    if (!core_) return std::nullopt;
    Connections found;
    for (const auto& record : core_->connected()) {
        if (record->handler == handler) found.push_back(record);
    }
    return found;
}

void Emitter::emitter_destroy() {
    if (!core_) return;
    // Resets each shared record in place, so records handed out by connections() read as empty
    // afterwards.
    for (const auto& record : core_->connected()) *record = Connection{};
    core_.reset();
}

}  // namespace kiln
