#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/native/io/IO.h"
#include "platform/types/SystemEvent.h"

namespace loom::api {
class Promise;
}

namespace loom::systems::io {

// The platform's IO system: owns the file access module, forwards the plain
// file operations to it, and runs the data flow that every file asset passes
// through (a provider fetches the data of an id, a processor turns it into the
// value).
class IO : public std::enable_shared_from_this<IO> {
public:
    using Module = core::native::io::IO;
    using DataOptions = modules::interfaces::DataOptions;
    using View = api::buffers::ArrayBufferView;
    // A promise of the data for an id.
    using Provider = std::function<std::shared_ptr<api::Promise>(Loom* app, const std::string& id)>;
    // A promise of the value made from an id's data.
    using Processor = std::function<std::shared_ptr<api::Promise>(Loom* app, const std::string& id,
                                                                  const std::any& data)>;
    using ModuleFactory = std::function<std::shared_ptr<Module>(Loom* app)>;

    explicit IO(Loom* app);

    Loom* app = nullptr;
    // Created with the system, never replaced.
    std::shared_ptr<Module> module;

    std::string app_path();
    std::optional<std::string> app_path_prefs();
    void url_open(const std::string& url);
    std::shared_ptr<api::Promise> data_load(const std::optional<std::string>& path,
                                            const DataOptions& options = {});
    bool data_save(const std::string& path, const View& data, const DataOptions& options = {});

    // A pending promise of the processed value (of the provider's data when
    // there is no processor); the default provider loads the file `id`.
    // Nothing runs before the promise scheduler runs the flow's executor, and
    // every rejection passes on unchanged.
    std::shared_ptr<api::Promise> data_flow(const std::string& id, Processor processor = nullptr,
                                            Provider provider = nullptr);
    // The module's `data_load` of `id`; `app` is not used.
    std::shared_ptr<api::Promise> default_provider(Loom* app, const std::string& id);

    void onevent(const types::SystemEvent& event);
    void shutdown();

    // Which file access module a new IO system creates. Null restores the
    // SDL module; tests install one that answers from a folder of their own.
    static void set_module_factory(ModuleFactory factory);
};

}  // namespace loom::systems::io
