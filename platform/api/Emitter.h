#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/api/DispatchList.h"
#include "platform/api/Handler.h"
#include "platform/api/Lifetime.h"

namespace loom::api {

// Dispatches events named by small integers to the handlers bound to them.
// `off` only records a removal; recorded removals are applied at the start of
// the next `emit`, `on` or `off` and at the end of every `emit`, so handlers
// may bind and unbind freely while an event is being dispatched; a removal
// applied in the middle of a dispatch never makes it miss a handler that is
// still bound.
class Emitter {
public:
    using EventHandler = Handler<void(const std::any&)>;

    struct Binding {
        int32_t event = 0;
        EventHandler handler;
    };

    // Calls every handler bound to `event` with `data`, in binding order,
    // including handlers bound to it during this call. A handler that is
    // removed before the walk reaches it is not called. A handler may free the
    // emitter (or its owner): no later handler runs and `emit` returns at once.
    void emit(int32_t event, const std::any& data = {});

    // Binds `handler` to `event` unless it is already bound to it.
    void on(int32_t event, EventHandler handler);

    // Records the removal of `handler` from `event`. False when nothing is bound
    // to `event`; true otherwise, whether or not `handler` was bound.
    bool off(int32_t event, const EventHandler& handler);

    // The handlers bound to `event` now, in binding order.
    std::vector<EventHandler> handlers(int32_t event) const;

    // One record per binding, newest first. Dropped at once by `off`. The
    // records are shared, so that an owner can void those it handed out.
    std::vector<std::shared_ptr<Binding>> connected() const;

private:
    using List = DispatchList<EventHandler>;

    // A record is found by its event and handler.
    struct BindingHash {
        static std::optional<std::size_t> of(int32_t event, const EventHandler& handler);
        std::optional<std::size_t> operator()(const std::shared_ptr<Binding>& record) const {
            return of(record->event, record->handler);
        }
    };

    // Applies the recorded removals.
    void check();

    // An event has an entry only while its list is not empty. Lists are shared
    // so that a dispatch keeps walking the list it started with, even when its
    // entry goes away meanwhile.
    std::map<int32_t, std::shared_ptr<List>> bindings_;
    // Oldest first.
    DispatchList<std::shared_ptr<Binding>, BindingHash> connected_;
    std::deque<Binding> to_remove_;  // newest first
    bool checking_ = false;
    Lifetime lifetime_;
};

}  // namespace loom::api
