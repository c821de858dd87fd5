/*
 * Stores an emitter's name and id; construction fills them through the setters, calling this
 * class's own set_name directly, and each setter returns the stored string.
 */
#include "engine/Objects.h"

#include <utility>

#include "render/common/ID.h"

namespace kiln {

Objects::Objects(std::optional<std::string> name, std::optional<std::string> id) {
    Objects::set_name(std::move(name).value_or(""));
    std::string given = std::move(id).value_or("");
    set_id(given.empty() ? ID::fresh_id() : std::move(given));
}

const std::string& Objects::set_name(std::string name) {
    name_ = std::move(name);
    return name_;
}

const std::string& Objects::set_id(std::string id) {
    id_ = std::move(id);
    return id_;
}

}  // namespace kiln
