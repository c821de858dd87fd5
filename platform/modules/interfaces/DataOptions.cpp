/*
 * Decides whether whole-file load and save options ask for byte mode.
 */
#include "platform/modules/interfaces/DataOptions.h"

#include "platform/text/Number.h"

namespace loom::modules::interfaces {

bool DataOptions::is_binary() const {
    return binary && text::to_int32(*binary) != 0;
}

}  // namespace loom::modules::interfaces
