#include "render/opengl/GLCalls.h"

#include <GL/glew.h>

#include <array>
#include <type_traits>

#include "platform/ProcessState.h"

namespace opengl {

namespace {

constexpr size_t entry_count = static_cast<size_t>(GLCalls::Entry::count);

struct Counters {
    uint64_t total = 0;
    std::array<uint64_t, entry_count> per_entry{};
};

Counters& counters() {
    static Counters c;
    return c;
}

const bool registered = (loom::ProcessState::on_reset([] { counters() = Counters{}; }), true);

void record(GLCalls::Entry entry) {
    Counters& c = counters();
    ++c.total;
    ++c.per_entry[static_cast<size_t>(entry)];
}

// GL 1.1 entry points are functions and always present; later ones are loader pointers,
// null until the loader ran (or when the driver lacks them).
template <class F>
bool present(F* fn) {
    return fn != nullptr;
}

template <class R>
R zero() {
    if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace

#define CELLARNIX_GL_ENTRY(result, name, params, args)                                          \
    static_assert(std::is_same_v<std::decay_t<decltype(gl##name)>, result(GLAPIENTRY*) params>, \
                  "signature of gl" #name " differs from the loader's");                        \
    result GLCalls::name params {                                                               \
        record(Entry::name);                                                                    \
        auto fn = gl##name;                                                                     \
        if (!present(fn)) return zero<result>();                                                \
        return fn args;                                                                         \
    }
CELLARNIX_GL_ENTRY_POINTS(CELLARNIX_GL_ENTRY)
#undef CELLARNIX_GL_ENTRY

uint64_t GLCalls::calls() {
    (void)registered;
    return counters().total;
}

uint64_t GLCalls::calls(Entry entry) {
    return counters().per_entry[static_cast<size_t>(entry)];
}

}  // namespace opengl
