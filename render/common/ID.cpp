/*
 * Gives engine objects a name and an id, drawing a fresh id from the engine's utility object when
 * none is given.
 */
#include "render/common/ID.h"

#include <utility>

#include "render/common/Utils.h"
#include "platform/api/Debug.h"
#include "render/Services.h"

namespace kiln {

ID::ID(std::optional<std::string> name, std::optional<std::string> id)
    : id(std::move(id).value_or("")), name(std::move(name).value_or("")) {
    // An empty id counts as missing, so every object ends with a non-empty id.
    if (this->id.empty()) this->id = fresh_id();
}

std::string ID::fresh_id() {
    loom::api::Debug::assert_not_null(pigment::Services::utils, "Kiln.utils");
    return pigment::Services::utils->uniqueid();
}

}  // namespace kiln
