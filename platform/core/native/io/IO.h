#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/TextError.h"
#include "platform/modules/interfaces/IO.h"

namespace loom::core::native::io {

// An open stream; opaque to everything but the module that opened it.
struct FileStream;
using FileHandle = FileStream*;

// The file access built on a few stream primitives: whole-file load and save,
// the size of a stream, the application folders. Its own primitives only log
// that they do nothing, so on its own it opens no file.
class IO : public modules::interfaces::IO, public std::enable_shared_from_this<IO> {
public:
    using DataOptions = modules::interfaces::DataOptions;
    using View = api::buffers::ArrayBufferView;

    explicit IO(Loom* app);

    void shutdown() override {}
    void onevent(const types::SystemEvent&) override {}
    std::string app_path() override;
    std::optional<std::string> app_path_prefs() override;
    void url_open(const std::string& url) override;
    // Rejects an empty or missing path at once (through the promise); reads
    // the file only when the promise's executor runs.
    std::shared_ptr<api::Promise> data_load(const std::optional<std::string>& path,
                                            const DataOptions& options = {}) override;
    bool data_save(const std::string& path, const View& data,
                   const DataOptions& options = {}) override;

    // The preference folder joined with "<prefix>.<slot>" and normalised, the
    // prefix being the IO system's `string_save_prefix` (it may name a
    // subfolder). Without a preference folder, the file name alone: the slot
    // lives in the working folder.
    std::string string_save_path(Slot slot) override;
    // A slot file that cannot be used as it is: it is there but cannot be
    // opened or read whole, or its path is one the file system cannot hold.
    // Unlike a damaged file it is never moved aside or written over, since
    // its content may be whole.
    class SlotUnreadable : public TextError {
    public:
        using TextError::TextError;
    };

    // None only when there is no slot file. An entry at the slot's path that
    // is not a regular file throws TextError saying what it is; a file that
    // cannot be opened or read whole, or a path `unusable_name` refuses,
    // throws SlotUnreadable with the reason (the system's text, when it gives
    // one).
    std::optional<std::string> string_slot_load(Slot slot) override;
    std::string string_slot_encode(const std::optional<std::string>& text) override;
    // A text outside the Base64 alphabet throws TextError.
    std::string string_slot_decode(const std::optional<std::string>& text) override;
    // Writes a temporary file of this save's own beside the slot (created
    // anew under a random name), flushes it to disk and renames it over the
    // slot, so a save that fails or stops half-way leaves the old slot file
    // whole, and saves of several processes at once leave one of them whole.
    // Makes the folders a prefix names. Removes the slot's temporary files
    // that killed saves left, once they are ten minutes older than this
    // save's own. A failure is logged with its reason; so is the first save
    // of a slot without a preference folder, with where the slot went.
    bool string_slot_save(Slot slot, const std::string& contents) override;
    // False, logged, for a path `unusable_name` refuses.
    bool string_slot_destroy(Slot slot) override;

    // Why the file system cannot hold `path` as given: a NUL byte, a folder
    // name over NAME_MAX bytes, or a file name that with a save's temporary
    // suffix would pass NAME_MAX; none when it can.
    static std::optional<std::string> unusable_name(const std::string& path);
    // The path in backquotes for a message, a NUL byte shown as "\0".
    static std::string shown(const std::string& path);

    // Why there is no preference folder, for the log.
    virtual std::string prefs_failure();
    // What the entry at `path` is when it exists and is not a regular file
    // ("a folder", "a FIFO", ...); none for a regular file or no entry.
    static std::optional<std::string> not_regular(const std::string& path);

    // Stream primitives. Sizes, counts and positions are 32-bit; a transfer
    // never reaches past the view's bytes.
    virtual FileHandle file_handle(const std::string& path,
                                   const std::optional<std::string>& mode = std::nullopt);
    virtual FileHandle file_handle_from_mem(View& memory, int32_t size);
    virtual int32_t file_read(FileHandle file, View& dest, int32_t size, int32_t count);
    virtual int32_t file_write(FileHandle file, const View& src, int32_t size, int32_t count);
    virtual int32_t file_seek(FileHandle file, int32_t offset, int32_t whence);
    virtual int32_t file_tell(FileHandle file);
    virtual int32_t file_close(FileHandle file);

    // The stream's size, its position left where it was; negative when the
    // end cannot be reached (a pipe, or a file of 2 GiB or more).
    virtual int32_t file_size(FileHandle file);

    // Why a whole-file read gave nothing.
    struct LoadFailure {
        // No stream could be opened for the path (missing, or not readable).
        // An entry that is no regular file is refused without opening it.
        bool open_failed = false;
        // Without the path: "file read failed", "is a folder, not a regular file", ...
        std::string reason;
        // The system's error number for a failed open or read, 0 when it gave none.
        int error = 0;
        // The whole text, naming the path, as `data_load` rejects with it.
        std::string message;
    };

    // The whole file as a Uint8Array of its own, or null when it cannot be
    // opened, sized or read whole; `failure`, when given, receives why.
    virtual std::shared_ptr<View> _data_load(const std::string& path,
                                             const DataOptions& options = {},
                                             LoadFailure* failure = nullptr);

private:
    std::string slot_path(const std::optional<std::string>& folder, Slot slot);

    // Slots whose place in the working folder has been logged.
    std::set<int32_t> slots_in_working_folder_;
};

}  // namespace loom::core::native::io
