#pragma once

#include <optional>
#include <string>

namespace kiln {

// The common base of engine objects that carry a name and a unique id.
class ID {
public:
    // A missing name is empty; a missing or empty id is replaced by a fresh
    // unique id from the engine's utility object (pigment::Services::utils), which must exist then.
    explicit ID(std::optional<std::string> name = std::nullopt,
                std::optional<std::string> id = std::nullopt);
    virtual ~ID() = default;

    // A fresh unique id from the engine's utility object (pigment::Services::utils), which must
    // exist then.
    static std::string fresh_id();

    std::string id;
    std::string name;
};

}  // namespace kiln
