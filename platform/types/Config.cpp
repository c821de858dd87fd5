/*
 * Defines Config's two variable statics and registers a ProcessState reset that restores their
 * starting values.
 */
#include "platform/types/Config.h"

#include "platform/ProcessState.h"

namespace loom::types {

std::string Config::app_config = "config.json";
std::vector<std::string> Config::extensions;

namespace {
// The comma expression runs the registration while this file's statics are initialised; the flag
// itself is never read.
const bool registered = (ProcessState::on_reset([] {
                             Config::app_config = "config.json";
                             Config::extensions.clear();
                         }),
                         true);
}  // namespace

}  // namespace loom::types
