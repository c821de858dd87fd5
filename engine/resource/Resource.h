#pragma once

#include <string>

namespace kiln::resource {

// Stand-in for the base of cached resources until the resource system is
// built: only the id under which the cache holds it.
class Resource {
public:
    virtual ~Resource() = default;

    std::string id;
};

}  // namespace kiln::resource
