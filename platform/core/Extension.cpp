/*
 * Keeps a process-wide table of extension factories by name, filled by `define`, read by `resolve`
 * and emptied on every process reset.
 */
#include "platform/core/Extension.h"

#include <map>

#include "platform/ProcessState.h"

namespace loom::core {

namespace {

std::map<std::string, Extension::Factory>& registry() {
    // A function-local static, so it exists whenever first used.
    static std::map<std::string, Extension::Factory> factories;
    return factories;
}

const bool registered = (ProcessState::on_reset([] { registry().clear(); }), true);

}  // namespace

void Extension::define(const std::string& name, Factory factory) {
    (void)registered;
    // Defining a name again replaces its earlier factory.
    registry()[name] = std::move(factory);
}

Extension::Factory Extension::resolve(const std::string& name) {
    auto found = registry().find(name);
    return found != registry().end() ? found->second : nullptr;
}

}  // namespace loom::core
