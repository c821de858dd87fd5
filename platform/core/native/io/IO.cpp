#include "platform/core/native/io/IO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/Loom.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/systems/io/IO.h"
#include "platform/text/Base64.h"
#include "platform/text/Path.h"
#include "platform/types/Error.h"

namespace loom::core::native::io {

namespace {

void log(std::string_view message) {
    api::Debug::log("IO", "io", message);
}

std::string quoted(const std::string& path) {
    return "`" + path + "`";
}

// Asks the system to put the file's bytes on the disk before the rename makes
// it the slot, so that not even a system crash leaves an empty slot.
bool flushed(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::optional<std::string> IO::not_regular(const std::string& path) {
    std::error_code ec;
    // The entry itself is asked, never opened: opening a FIFO would wait for a writer.
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    switch (status.type()) {
        case std::filesystem::file_type::not_found:
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::regular:
        case std::filesystem::file_type::unknown:
            return std::nullopt;
        case std::filesystem::file_type::directory:
            return "a folder";
        case std::filesystem::file_type::fifo:
            return "a FIFO";
        case std::filesystem::file_type::socket:
            return "a socket";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            return "a device";
        default:
            return "not a file";
    }
}

IO::IO(Loom* app) {
    this->app = app;
}

std::string IO::app_path() {
    return "./";
}

std::optional<std::string> IO::app_path_prefs() {
    return "./";
}

void IO::url_open(const std::string& url) {
    log("native url_open / " + url);
}

std::shared_ptr<api::Promise> IO::data_load(const std::optional<std::string>& path,
                                            const DataOptions& options) {
    using api::Promise;
    if (!path || path->empty()) {
        return Promise::reject(
            types::Error::error("data_load invalid file path: " + quoted(path.value_or("null"))));
    }
    auto self = shared_from_this();
    return Promise::create(
        [self, path = *path, options](const Promise::Settle& ok, const Promise::Settle& no) {
            LoadFailure failure;
            if (auto view = self->_data_load(path, options, &failure)) {
                ok(view);
            } else {
                no(types::Error::error(failure.message));
            }
        });
}

bool IO::data_save(const std::string& path, const View& data, const DataOptions& options) {
    FileHandle file = file_handle(path, options.is_binary() ? "wb" : "w");
    if (!file) return false;
    int32_t written = file_write(file, data, data.length, 1);
    // Buffered bytes are only known to be written once the close succeeds.
    int32_t closed = file_close(file);
    return written == 1 && closed == 0;
}

std::string IO::string_save_path(Slot slot) {
    return slot_path(app_path_prefs(), slot);
}

std::string IO::slot_path(const std::optional<std::string>& folder, Slot slot) {
    api::Debug::assert_not_null(app, "app");
    api::Debug::assert_not_null(app->io, "io");
    const std::string& prefix = app->io->string_save_prefix;
    return text::join_paths({folder, prefix + "." + std::to_string(slot.value_or(0))});
}

std::optional<std::string> IO::string_slot_load(Slot slot) {
    std::string path = string_save_path(slot);
    if (std::optional<std::string> kind = not_regular(path)) {
        throw TextError("is " + *kind + ", not a regular file");
    }
    auto view = _data_load(path);
    if (!view) return std::nullopt;
    auto bytes = view->window();
    return std::string(bytes.begin(), bytes.end());
}

std::string IO::string_slot_encode(const std::optional<std::string>& text) {
    api::Debug::assert_not_null(text, "_string");
    return text::base64_encode(*text);
}

std::string IO::string_slot_decode(const std::optional<std::string>& text) {
    api::Debug::assert_not_null(text, "_string");
    return text::base64_decode(*text);
}

std::string IO::prefs_failure() {
    return "none given";
}

bool IO::string_slot_save(Slot slot, const std::string& contents) {
    std::optional<std::string> folder = app_path_prefs();
    const std::string path = slot_path(folder, slot);
    std::error_code ec;
    if ((!folder || folder->empty()) && slots_in_working_folder_.insert(slot.value_or(0)).second) {
        // Once per slot: whoever looks for the save learns where it went.
        std::filesystem::path working = std::filesystem::current_path(ec);
        log("string_save / no preference folder (" + prefs_failure() + "); slot " +
            std::to_string(slot.value_or(0)) + " is saved to " + quoted(path) +
            " in the working folder " + quoted(working.string()));
    }
    std::string temporary = path + ".tmp";
    if (contents.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    auto data = api::buffers::Uint8Array::create(static_cast<int32_t>(contents.size()));
    if (!contents.empty()) std::memcpy(data->data(), contents.data(), contents.size());
    // A prefix may name folders inside the preference folder.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (data_save(temporary, *data) && flushed(temporary)) {
        std::filesystem::rename(temporary, path, ec);
        if (!ec) return true;
    }
    std::filesystem::remove(temporary, ec);
    return false;
}

bool IO::string_slot_destroy(Slot slot) {
    std::error_code ec;
    return std::filesystem::remove(string_save_path(slot), ec);
}

FileHandle IO::file_handle(const std::string&, const std::optional<std::string>&) {
    log("file_handle in code module does nothing.");
    return nullptr;
}

FileHandle IO::file_handle_from_mem(View&, int32_t) {
    log("file_handle_from_mem in code module does nothing.");
    return nullptr;
}

int32_t IO::file_read(FileHandle, View&, int32_t, int32_t) {
    log("file_read in code module does nothing.");
    return -1;
}

int32_t IO::file_write(FileHandle, const View&, int32_t, int32_t) {
    log("file_write in code module does nothing.");
    return -1;
}

int32_t IO::file_seek(FileHandle, int32_t, int32_t) {
    log("file_seek in code module does nothing.");
    return -1;
}

int32_t IO::file_tell(FileHandle) {
    log("file_tell in code module does nothing.");
    return -1;
}

int32_t IO::file_close(FileHandle) {
    log("file_close in code module does nothing.");
    return -1;
}

int32_t IO::file_size(FileHandle file) {
    int32_t position = file_tell(file);
    int32_t end = file_seek(file, 0, 2);
    int32_t size = file_tell(file);
    file_seek(file, position, 0);
    return end < 0 ? -1 : size;
}

std::shared_ptr<IO::View> IO::_data_load(const std::string& path, const DataOptions& options,
                                         LoadFailure* failure) {
    auto fail = [&](bool open_failed, const std::string& reason,
                    std::optional<std::string> message = {}) -> std::shared_ptr<View> {
        if (failure) {
            *failure = {.open_failed = open_failed,
                        .reason = reason,
                        .message = message.value_or("data_load " + reason + " " + quoted(path))};
        }
        return nullptr;
    };
    if (std::optional<std::string> kind = not_regular(path)) {
        // It is there, but never opened: a FIFO would wait for a writer.
        std::string reason = "is " + *kind + ", not a regular file";
        return fail(false, reason, "data_load " + quoted(path) + " " + reason);
    }
    FileHandle file = file_handle(path, options.is_binary() ? "rb" : "r");
    if (!file) return fail(true, "file cannot be opened");
    int32_t size = file_size(file);
    if (size < 0) {
        file_close(file);
        return fail(false, "file too large or not seekable");
    }
    auto view = api::buffers::Uint8Array::create(size);
    // A short read is a failure: the missing bytes would pass for zeros.
    if (size != 0 && file_read(file, *view, size, 1) != 1) {
        file_close(file);
        return fail(false, "file read failed");
    }
    file_close(file);
    return view;
}

}  // namespace loom::core::native::io
