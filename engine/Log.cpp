/*
 * Builds the padding that lines log lines up by the writing file's name.
 */
#include "engine/Log.h"

#include "platform/api/Debug.h"

namespace kiln {

std::string Log::get_spacing(std::string_view file_name) {
    return loom::api::spaces(log_width - static_cast<int>(file_name.size()) - 4);
}

}  // namespace kiln
