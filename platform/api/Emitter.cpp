#include "platform/api/Emitter.h"

#include <functional>
#include <utility>

namespace loom::api {

void Emitter::emit(int32_t event, const std::any& data) {
    check();
    auto found = bindings_.find(event);
    if (found != bindings_.end()) {
        // Held here: the event's entry may go while its handlers run.
        const std::shared_ptr<List> list = found->second;
        // A handler may free this emitter (or the object that holds it by value): the
        // dispatch then ends as if it had been freed after it, and nothing of it is read.
        const Lifetime::Watch watch = lifetime_.watch();
        list->walk([&](const EventHandler& handler) {
            handler(data);
            return !watch.ended();
        });
        if (watch.ended()) return;
    }
    // Not reached when a handler throws: the removal then waits for the next call.
    check();
}

void Emitter::on(int32_t event, EventHandler handler) {
    check();
    auto found = bindings_.find(event);
    if (found != bindings_.end()) {
        List& list = *found->second;
        if (list.contains(handler)) return;
        list.push_back(handler);
    } else {
        auto list = std::make_shared<List>();
        list->push_back(handler);
        bindings_.emplace(event, std::move(list));
    }
    connected_.push_back(std::make_shared<Binding>(Binding{event, std::move(handler)}));
}

bool Emitter::off(int32_t event, const EventHandler& handler) {
    check();
    if (!bindings_.contains(event)) return false;
    to_remove_.push_front(Binding{event, handler});
    connected_.erase_first_if(BindingHash::of(event, handler),
                              [&](const std::shared_ptr<Binding>& b) {
                                  return b->event == event && b->handler == handler;
                              });
    return true;
}

std::vector<std::shared_ptr<Emitter::Binding>> Emitter::connected() const {
    std::vector<std::shared_ptr<Binding>> records = connected_.items();
    return {records.rbegin(), records.rend()};
}

std::optional<std::size_t> Emitter::BindingHash::of(int32_t event, const EventHandler& handler) {
    const auto hash = handler.identity_hash();
    if (!hash) return std::nullopt;
    return *hash ^ (std::hash<int32_t>{}(event) * 0x9e3779b97f4a7c15ULL);
}

std::vector<Emitter::EventHandler> Emitter::handlers(int32_t event) const {
    auto found = bindings_.find(event);
    return found == bindings_.end() ? std::vector<EventHandler>{} : found->second->items();
}

void Emitter::check() {
    if (checking_) return;
    checking_ = true;
    for (const Binding& removal : to_remove_) {
        auto found = bindings_.find(removal.event);
        if (found == bindings_.end()) continue;
        List& list = *found->second;
        list.erase_first(removal.handler);
        if (list.empty()) bindings_.erase(found);
    }
    to_remove_.clear();
    checking_ = false;
}

}  // namespace loom::api
