#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/native/io/IO.h"
#include "platform/text/ValueText.h"
#include "platform/types/SystemEvent.h"

namespace loom::api {
class Promise;
}

namespace loom::systems::io {

// The platform's IO system: owns the file access module, forwards the plain
// file operations to it, and runs the data flow that every file asset passes
// through (a provider fetches the data of an id, a processor turns it into the
// value). It also keeps the string slots: small numbered stores of text keys
// and values that persist between runs, one file each in the preference folder
// (the working folder when there is none).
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
    // The first part of every slot file name.
    std::string string_save_prefix = "slot";
    // Base64 keys to Base64 values.
    using SlotMap = text::TextMap;
    using Slot = Module::Slot;
    // Loaded slots by number; none until the first slot operation. A slot
    // whose file held no map is cached as null.
    std::optional<std::map<int32_t, std::shared_ptr<SlotMap>>> string_slots;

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

    // Slot none is slot 0 throughout; only a slot without a file is empty. A
    // damaged slot file (not Base64 of a value text, or not a regular file)
    // makes a load throw TextError naming the file and the reader's reason;
    // nothing is cached and the file is left as it is. A save moves such a
    // file aside to "<slot file>.damaged" (logged) and starts the slot afresh.
    // A slot file that cannot be opened or read whole, or a slot path the file
    // system cannot hold, makes a load throw Module::SlotUnreadable naming the
    // file and the reason; nothing is cached, and a save fails (logged),
    // leaving the file as it is.
    std::string string_save_path(Slot slot);
    // Stores the value (none removes the key) and rewrites the whole slot
    // file; true when it was written whole. The cache keeps the change even
    // when the write fails; a failed save logs why. A none key is a null
    // assertion.
    bool string_save(const std::optional<std::string>& key, const std::optional<std::string>& value,
                     Slot slot = std::nullopt);
    // The value of the key, none when absent; never writes.
    std::optional<std::string> string_load(const std::optional<std::string>& key,
                                           Slot slot = std::nullopt);
    // Forgets the slot and deletes its file; true when a file was deleted.
    bool string_destroy(Slot slot = std::nullopt);
    // The slot's map, read from its file when it is not cached; null when
    // the file held a value that is not a map.
    std::shared_ptr<SlotMap> string_slots_sync(Slot slot = std::nullopt);

private:
    // The slot's map for a save: a damaged file is moved aside first.
    std::shared_ptr<SlotMap> string_slot_for_save(Slot slot);

public:
    void onevent(const types::SystemEvent& event);
    void shutdown();

    // Which file access module a new IO system creates. Null restores the
    // SDL module; tests install one that answers from a folder of their own.
    static void set_module_factory(ModuleFactory factory);
};

}  // namespace loom::systems::io
