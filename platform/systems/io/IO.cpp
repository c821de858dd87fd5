/*
 * Builds the IO system around a file access module made by a process-wide factory, forwards plain
 * file work to that module, and layers the data flow and the string slots on top. The factory
 * starts as the SDL module and is put back whenever the process state resets. The data flow chains
 * a provider promise into an optional processor promise inside one new promise. String slots are
 * read through string_slots_sync into the string_slots cache; saves go through
 * string_slot_for_save, which may move a damaged file aside, and then rewrite the whole slot file.
 */
#include "platform/systems/io/IO.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/ProcessState.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/modules/sdl/IO.h"

namespace loom::systems::io {

namespace {

void log(std::string_view message) {
    api::Debug::log("IO", "io", message);
}

IO::ModuleFactory default_module() {
    return [](Loom* app) { return std::make_shared<modules::sdl::IO>(app); };
}

IO::ModuleFactory& module_factory() {
    static IO::ModuleFactory factory = default_module();
    return factory;
}

// Registers a reset hook during static initialization that reinstalls the default factory, so an
// installed factory does not outlive a process state reset.
const bool registered = (ProcessState::on_reset([] { IO::set_module_factory(nullptr); }), true);

}  // namespace

IO::IO(Loom* app) : app(app) {
    (void)registered;
    // The factory is copied before the call, so a factory that calls set_module_factory while
    // making the module does not replace the function that is running.
    ModuleFactory make = module_factory();
    module = make(app);
}

void IO::set_module_factory(ModuleFactory factory) {
    // A null factory maps to default_module, so the constructor never calls an empty function.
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
    // The executor and callbacks hold a shared pointer to this system, keeping it alive until the
    // flow settles; this requires the IO to be owned by a shared_ptr already, since
    // shared_from_this throws otherwise.
    auto self = shared_from_this();
    if (!provider) {
        provider = [self](Loom* app, const std::string& id) {
            return self->default_provider(app, id);
        };
    }
    return Promise::create([self, id, processor, provider](const Promise::Settle& resolve,
                                                           const Promise::Settle& reject) {
        // The provider is called inside the executor, not in data_flow itself, so nothing loads
        // until the scheduler runs the executor.
        std::shared_ptr<Promise> data = provider(self->app, id);
        api::Debug::assert_not_null(data, "provider promise");
        // The `error` handler on the chained promise passes a provider rejection to reject; a
        // processor rejection reaches reject through the second callback of `processed->then`.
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

std::string IO::string_save_path(Slot slot) {
    return module->string_save_path(slot);
}

std::shared_ptr<IO::SlotMap> IO::string_slots_sync(Slot slot) {
    // Slot none becomes 0, so nullopt and 0 share one cache entry.
    int32_t number = slot.value_or(0);
    if (!string_slots) string_slots.emplace();
    auto cached = string_slots->find(number);
    // A cached null (a file that held no map) fails this test, so that file is read again on every
    // call.
    if (cached != string_slots->end() && cached->second) return cached->second;

    std::shared_ptr<SlotMap> map;
    std::optional<std::string> file;
    try {
        // Throws on a damaged file before anything is cached.
        file = module->string_slot_load(number);
        if (!file) {
            map = std::make_shared<SlotMap>();
        } else {
            // A value that is not a SlotMap leaves map null, and that null is then cached.
            text::TextValue value = text::read_value_text(module->string_slot_decode(file));
            if (auto* read = std::get_if<SlotMap>(&value)) map = std::make_shared<SlotMap>(*read);
        }
    } catch (const Module::SlotUnreadable& e) {
        std::string path = Module::shown(module->string_save_path(number));
        throw Module::SlotUnreadable("string slot " + path + " cannot be read: " + e.message());
    } catch (const TextError& e) {
        std::string path = Module::shown(module->string_save_path(number));
        throw TextError("string slot " + path + " is damaged: " + e.message());
    }
    (*string_slots)[number] = map;
    return map;
}

std::shared_ptr<IO::SlotMap> IO::string_slot_for_save(Slot slot) {
    try {
        return string_slots_sync(slot);
    } catch (const Module::SlotUnreadable&) {
        // Unreadable files pass straight through so that string_save leaves them untouched.
        throw;
    } catch (const TextError& e) {
        // The damaged file stays for whoever wants to look at it, out of the slot's way.
        std::string path = module->string_save_path(slot);
        std::string aside = path + ".damaged";
        std::error_code ec;
        // An older aside copy is removed first so the rename can take its place; ec is reused, so
        // only the rename's outcome is checked.
        std::filesystem::remove_all(aside, ec);
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            log(e.message() + "; it cannot be moved aside to `" + aside + "`: " + ec.message());
            throw;
        }
        log(e.message() + "; moved aside to `" + aside + "`");
        // The empty map replaces the slot in the cache, so this save writes a new file where the
        // damaged one was.
        auto map = std::make_shared<SlotMap>();
        (*string_slots)[slot.value_or(0)] = map;
        return map;
    }
}

bool IO::string_save(const std::optional<std::string>& key, const std::optional<std::string>& value,
                     Slot slot) {
    api::Debug::assert_not_null(key, "_string");
    std::shared_ptr<SlotMap> map;
    try {
        map = string_slot_for_save(slot);
    } catch (const Module::SlotUnreadable& e) {
        // The save would rewrite the whole slot without the keys the file holds.
        log("string_save / slot " + std::to_string(slot.value_or(0)) +
            " not saved, its file left as it is: " + e.message());
        return false;
    }
    // Reached when the cache holds null: the non-map value in the file is dropped and this save
    // rewrites the slot as a map.
    if (!map) {
        // The file held something else: the slot starts empty.
        map = std::make_shared<SlotMap>();
        (*string_slots)[slot.value_or(0)] = map;
    }
    // Keys are stored encoded, so string_load must encode the key the same way to find them.
    std::string encoded = module->string_slot_encode(key);
    if (value) {
        (*map)[encoded] = module->string_slot_encode(value);
    } else {
        map->erase(encoded);
    }
    // The map is encoded once more and written whole; the cache already holds the change even if
    // this returns false.
    return module->string_slot_save(slot, module->string_slot_encode(text::write_value_text(*map)));
}

std::optional<std::string> IO::string_load(const std::optional<std::string>& key, Slot slot) {
    std::shared_ptr<SlotMap> map = string_slots_sync(slot);
    api::Debug::assert_not_null(key, "_string");
    if (!map) return std::nullopt;
    auto found = map->find(module->string_slot_encode(key));
    if (found == map->end() || !found->second) return std::nullopt;
    return module->string_slot_decode(found->second);
}

bool IO::string_destroy(Slot slot) {
    if (!string_slots) {
        string_slots.emplace();
    } else {
        // Dropping the entry makes the next load read the file again, which finds no file and
        // yields an empty map.
        string_slots->erase(slot.value_or(0));
    }
    return module->string_slot_destroy(slot);
}

void IO::onevent(const types::SystemEvent& event) {
    module->onevent(event);
}

void IO::shutdown() {
    module->shutdown();
}

}  // namespace loom::systems::io
