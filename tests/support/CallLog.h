#pragma once

#include <any>
#include <string>
#include <vector>

#include "platform/api/Handler.h"

namespace cellarnix::test {

// Emitter handlers that write their name into one shared log of calls.
struct CallLog {
    using Handler = loom::api::Handler<void(const std::any&)>;

    Handler named(const std::string& name) {
        return Handler([this, name](const std::any&) { calls.push_back(name); });
    }

    std::vector<std::string> calls;
};

}  // namespace cellarnix::test
