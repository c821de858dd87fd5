#include "platform/systems/io/IO.h"

#include "platform/ProcessState.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/modules/sdl/IO.h"

namespace loom::systems::io {

namespace {

IO::ModuleFactory default_module() {
    return [](Loom* app) { return std::make_shared<modules::sdl::IO>(app); };
}

IO::ModuleFactory& module_factory() {
    static IO::ModuleFactory factory = default_module();
    return factory;
}

const bool registered = (ProcessState::on_reset([] { IO::set_module_factory(nullptr); }), true);

}  // namespace

IO::IO(Loom* app) : app(app) {
    (void)registered;
    ModuleFactory make = module_factory();
    module = make(app);
}

void IO::set_module_factory(ModuleFactory factory) {
    module_factory() = factory ? std::move(factory) : default_module();
}

std::string IO::app_path() {
    return module->app_path();
}

std::optional<std::string> IO::app_path_prefs() {
    return module->app_path_prefs();
}

void IO::url_open(const std::string& url) {
    module->url_open(url);
}

std::shared_ptr<api::Promise> IO::data_load(const std::optional<std::string>& path,
                                            const DataOptions& options) {
    return module->data_load(path, options);
}

bool IO::data_save(const std::string& path, const View& data, const DataOptions& options) {
    return module->data_save(path, data, options);
}

std::shared_ptr<api::Promise> IO::data_flow(const std::string& id, Processor processor,
                                            Provider provider) {
    using api::Promise;
    auto self = shared_from_this();
    if (!provider) {
        provider = [self](Loom* app, const std::string& id) {
            return self->default_provider(app, id);
        };
    }
    return Promise::create([self, id, processor, provider](const Promise::Settle& resolve,
                                                           const Promise::Settle& reject) {
        std::shared_ptr<Promise> data = provider(self->app, id);
        api::Debug::assert_not_null(data, "provider promise");
        data->then([self, id, processor, resolve, reject](const std::any& value) {
                if (!processor) {
                    resolve(value);
                    return;
                }
                std::shared_ptr<Promise> processed = processor(self->app, id, value);
                api::Debug::assert_not_null(processed, "processor promise");
                processed->then([resolve](const std::any& v) { resolve(v); },
                                [reject](const std::any& e) { reject(e); });
            })
            ->error([reject](const std::any& e) { reject(e); });
    });
}

std::shared_ptr<api::Promise> IO::default_provider(Loom*, const std::string& id) {
    return module->data_load(id);
}

void IO::onevent(const types::SystemEvent& event) {
    module->onevent(event);
}

void IO::shutdown() {
    module->shutdown();
}

}  // namespace loom::systems::io
