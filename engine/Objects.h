#pragma once

#include <optional>
#include <string>

#include "engine/Emitter.h"

namespace kiln {

// An emitter with a name and an id: the base of entities and scenes.
class Objects : public Emitter {
public:
    // A missing name is empty; a missing or empty id is replaced by a fresh
    // unique id from Kiln::utils, which must exist then.
    explicit Objects(std::optional<std::string> name = std::nullopt,
                     std::optional<std::string> id = std::nullopt);

    // The constructor stores the name with this class's own `set_name`: an
    // override (the entity's) does no more than store it at that point.
    virtual const std::string& set_name(std::string name);
    const std::string& set_id(std::string id);
    const std::string& get_name() const { return name_; }
    const std::string& get_id() const { return id_; }

private:
    std::string id_;
    std::string name_;
};

}  // namespace kiln
