#include "platform/api/Emitter.h"

#include <algorithm>
#include <utility>

namespace loom::api {

void Emitter::emit(int32_t event, const std::any& data) {
    check();
    auto found = bindings_.find(event);
    if (found != bindings_.end()) {
        const std::shared_ptr<List> list = found->second;
        // The size is read again at every step: handlers may append to this
        // list, and a removal applied meanwhile shifts the later handlers down.
        for (std::size_t i = 0; i < list->size();) {
            // A copy, since the call may reallocate the list it came from.
            const EventHandler handler = (*list)[i];
            ++i;
            handler(data);
        }
    }
    // Not reached when a handler throws: the removal then waits for the next call.
    check();
}

void Emitter::on(int32_t event, EventHandler handler) {
    check();
    auto found = bindings_.find(event);
    if (found != bindings_.end()) {
        List& list = *found->second;
        if (std::find(list.begin(), list.end(), handler) != list.end()) return;
        list.push_back(handler);
    } else {
        bindings_.emplace(event, std::make_shared<List>(1, handler));
    }
    connected_.push_front(Binding{event, std::move(handler)});
}

bool Emitter::off(int32_t event, const EventHandler& handler) {
    check();
    if (!bindings_.contains(event)) return false;
    to_remove_.push_front(Binding{event, handler});
    std::erase_if(connected_,
                  [&](const Binding& b) { return b.event == event && b.handler == handler; });
    return true;
}

std::vector<Emitter::EventHandler> Emitter::handlers(int32_t event) const {
    auto found = bindings_.find(event);
    return found == bindings_.end() ? List{} : *found->second;
}

void Emitter::check() {
    if (checking_) return;
    checking_ = true;
    for (const Binding& removal : to_remove_) {
        auto found = bindings_.find(removal.event);
        if (found == bindings_.end()) continue;
        List& list = *found->second;
        auto at = std::find(list.begin(), list.end(), removal.handler);
        if (at != list.end()) list.erase(at);
        if (list.empty()) bindings_.erase(found);
    }
    to_remove_.clear();
    checking_ = false;
}

}  // namespace loom::api
