/*
 * Builds ID records, drawing a fresh id from Kiln::utils when the given one is absent or empty;
 * that fails the assertion while Kiln::utils is unset.
 */
#include "engine/ID.h"

#include <utility>

#include "engine/Kiln.h"
#include "engine/utils/Utils.h"
#include "platform/api/Debug.h"

namespace kiln {

ID::ID(std::optional<std::string> name, std::optional<std::string> id)
    : id(std::move(id).value_or("")), name(std::move(name).value_or("")) {
    if (this->id.empty()) this->id = fresh_id();
}

std::string ID::fresh_id() {
    loom::api::Debug::assert_not_null(Kiln::utils, "Kiln.utils");
    return Kiln::utils->uniqueid();
}

}  // namespace kiln
