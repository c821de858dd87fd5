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

    // Entries appended meanwhile are called too, and an entry removed before
    // the walk reaches it is not. The walk keeps the list it started with even
    // when this one is dropped, and calls a copy of each entry, since an entry
    // may change the list it came from.
    void walk(const Arg& value) const {
        std::shared_ptr<List> list = list_;
        if (!list) return;
        list->walk([&](const Handler& handler) {
            if (handler) handler(value);
        });
    }

    void clear() { list_ = nullptr; }

private:
    using List = loom::api::DispatchList<Handler>;

    std::shared_ptr<List> list_;
};

}  // namespace pigment
