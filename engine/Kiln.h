#pragma once

#include <memory>

namespace kiln {

class Resources;
namespace utils {
class Utils;
}

// The engine's static facade: the objects that every part reaches without a
// reference to the engine. Only the fields in use so far; the engine fills
// them while it exists, and they are cleared with the process state.
class Kiln {
public:
    static std::shared_ptr<::kiln::utils::Utils> utils;
    static std::shared_ptr<::kiln::Resources> resources;
};

}  // namespace kiln
