/*
 * Builds a code-point error whose tag names its kind and whose message is its integer in decimal.
 */
#include "utilities/unitext/Exception.h"

#include <string>

namespace kiln::utils::unitext {

Exception::Exception(Kind kind, int32_t value)
    : TaggedError(kind == Kind::InvalidCodePoint ? "InvalidCodePoint" : "InvalidCodeUnitSequence",
                  std::to_string(value)),
      kind_(kind),
      value_(value) {}

}  // namespace kiln::utils::unitext
