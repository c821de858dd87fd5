#pragma once

#include <any>
#include <deque>
#include <functional>

namespace loom::api {

// The one promise scheduler. Executors wait in `calls` until a step; the
// platform core steps it during start-up and once per unfrozen tick.
class Promises {
public:
    using Job = std::function<void()>;
    using Call = std::function<void(const std::any&)>;

    struct Deferred {
        Call f;
        std::any a;
    };

    static inline std::deque<Job> calls;
    static inline std::deque<Deferred> defers;

    // Starts the first queued job, then runs deferred calls until none is left,
    // including those deferred meanwhile. Each job defers `next` when its
    // executor returns, so one step runs the whole chain of queued jobs.
    static void step();
    static void next();
    static void defer(Call f, std::any a = {});
    static void queue(Job f);
};

}  // namespace loom::api
