#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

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
        if (!list_) list_ = std::make_shared<std::vector<Handler>>();
        list_->push_back(std::move(handler));
    }

    // Removes the first equal entry; false when there was none.
    bool unlisten(const Handler& handler) {
        if (!list_) return false;
        auto found = std::find(list_->begin(), list_->end(), handler);
        if (found == list_->end()) return false;
        list_->erase(found);
        return true;
    }

    // Walks by index, re-reading the length at every step, so that entries
    // appended meanwhile are called too. The walk keeps the list it started
    // with even when this one is dropped, and calls a copy of each entry,
    // since an entry may change the list it came from.
    void walk(const Arg& value) const {
        std::shared_ptr<std::vector<Handler>> list = list_;
        if (!list) return;
        for (size_t i = 0; i < list->size();) {
            Handler handler = (*list)[i];
            ++i;
            if (handler) handler(value);
        }
    }

    void clear() { list_ = nullptr; }

private:
    std::shared_ptr<std::vector<Handler>> list_;
};

}  // namespace pigment
