#pragma once

#include <memory>
#include <utility>

#include "platform/api/DispatchList.h"
#include "platform/api/Handler.h"

namespace pigment {

// A list of one-argument handlers, made on the first listen. It may hold a
// handler several times and empty entries, which walks skip.
template <class Arg>
class HandlerList {
public:
    using Handler = loom::api::Handler<void(Arg)>;

    bool exists() const { return static_cast<bool>(list_); }
    bool empty() const { return !list_ || list_->empty(); }

    void listen(Handler handler) {
        if (!list_) list_ = std::make_shared<List>();
        list_->push_back(std::move(handler));
    }

    // Removes the first equal entry; false when there was none.
    bool unlisten(const Handler& handler) { return list_ && list_->erase_first(handler); }

    // Walks as by index over a list that closes up at once: entries appended
    // meanwhile are called too, an entry removed before the walk reaches it is
    // not, and each entry removed behind the walk makes it pass over the next
    // one. The walk keeps the list it started with even when this one is
    // dropped, and calls a copy of each entry, since an entry may change the
    // list it came from.
    void walk(const Arg& value) const {
        std::shared_ptr<List> list = list_;
        if (!list) return;
        list->walk_shifting([&](const Handler& handler) {
            if (handler) handler(value);
        });
    }

    void clear() { list_ = nullptr; }

private:
    using List = loom::api::DispatchList<Handler>;

    std::shared_ptr<List> list_;
};

}  // namespace pigment
