#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/types/SystemEvent.h"

namespace loom::core {

// An optional part of the platform core that receives every routed event,
// after the host. The core creates the extensions named in
// `types::Config::extensions` from the factories registered here.
class Extension {
public:
    using Factory = std::function<std::shared_ptr<Extension>()>;

    virtual ~Extension() = default;
    virtual void onevent(const types::SystemEvent& event) = 0;

    // Registers the factory that creates the extension named `name`.
    static void define(const std::string& name, Factory factory);
    // The factory registered under `name`, or null.
    static Factory resolve(const std::string& name);
};

}  // namespace loom::core
