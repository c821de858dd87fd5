#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/modules/interfaces/DataOptions.h"

namespace loom {
class Loom;
}
namespace loom::types {
struct SystemEvent;
}
namespace loom::api {
class Promise;
}
namespace loom::api::buffers {
class ArrayBufferView;
}

namespace loom::modules::interfaces {

// What the IO system needs of its file access module.
class IO {
public:
    virtual ~IO() = default;

    // The platform core; it outlives its modules.
    Loom* app = nullptr;

    virtual void onevent(const types::SystemEvent& event) = 0;
    virtual void shutdown() = 0;
    virtual void url_open(const std::string& url) = 0;
    // A promise of the whole file as a Uint8Array; a missing path is none.
    virtual std::shared_ptr<api::Promise> data_load(const std::optional<std::string>& path,
                                                    const DataOptions& options = {}) = 0;
    // True when the whole view was written.
    virtual bool data_save(const std::string& path, const api::buffers::ArrayBufferView& data,
                           const DataOptions& options = {}) = 0;
    virtual std::string app_path() = 0;
    virtual std::optional<std::string> app_path_prefs() = 0;

    // String slots: a slot number (none is 0) names one file in the
    // preference folder, or in the working folder when there is none.
    using Slot = std::optional<int32_t>;
    virtual std::string string_save_path(Slot slot) = 0;
    // The whole slot file as text; none when there is no slot file.
    virtual std::optional<std::string> string_slot_load(Slot slot) = 0;
    // Base64 of the text's bytes, and back; none is a null assertion.
    virtual std::string string_slot_encode(const std::optional<std::string>& text) = 0;
    virtual std::string string_slot_decode(const std::optional<std::string>& text) = 0;
    // True when `contents` was written whole and made the slot file.
    virtual bool string_slot_save(Slot slot, const std::string& contents) = 0;
    // True when the slot file was deleted.
    virtual bool string_slot_destroy(Slot slot) = 0;
};

}  // namespace loom::modules::interfaces
