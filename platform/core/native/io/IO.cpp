/*
 * Provides native file and storage support: whole-file loads into byte arrays, writes, and
 * numbered save slots kept as files named from a prefix in the preference folder. Loads and slot
 * reads go through _data_load, which refuses entries that are not regular files before opening
 * them, sizes the file by seeking, and treats a short read as failure. Slot saves go to a uniquely
 * named temporary file beside the slot, which is flushed with fsync and renamed over it; stale
 * temporaries of the same slot are then swept away. The per-handle primitives here only log and
 * report failure, and file_size, data_save and _data_load build on them.
 */
#include "platform/core/native/io/IO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <random>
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

std::string error_text(int error) {
    return std::generic_category().message(error);
}

// What a save's temporary file adds to the slot file's name: "." and six
// random letters or digits, then ".tmp".
constexpr size_t random_letters = 6;
constexpr std::string_view temporary_end = ".tmp";
// 1 + 6 + 4 = 11 bytes, the room unusable_name keeps free in a slot's file name.
constexpr size_t temporary_suffix = 1 + random_letters + temporary_end.size();
// 62 characters, the same set is_temporary_of accepts, so every name make_temporary builds is
// recognised by the sweep.
constexpr std::string_view letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A temporary file no save has touched for this long belongs to a save that
// was killed: saves write theirs in one go.
constexpr time_t stale_seconds = 10 * 60;

// Whether `entry` is a temporary file of the slot file `name`; the bare
// "<name>.tmp" is what earlier builds wrote.
bool is_temporary_of(std::string_view entry, std::string_view name) {
    // The cheap checks first: the entry must be at least as long as the name plus ".tmp", begin
    // with the name and end with ".tmp".
    if (entry.size() < name.size() + temporary_end.size() || !entry.starts_with(name) ||
        !entry.ends_with(temporary_end)) {
        return false;
    }
    std::string_view middle = entry.substr(name.size());
    middle.remove_suffix(temporary_end.size());
    // For the name "save.1": "save.1.tmp" leaves an empty middle and matches; "save.1.Ab3xYz.tmp"
    // leaves ".Ab3xYz", seven bytes that open with a dot and are otherwise letters or digits, and
    // matches; "save.10.tmp" leaves "0" and does not, so slot 10's file is never taken for a
    // temporary of slot 1.
    return middle.empty() || (middle.size() == 1 + random_letters && middle[0] == '.' &&
                              middle.find_first_not_of(letters, 1) == middle.npos);
}

// A file of one save's own beside the slot file.
struct Temporary {
    std::string path;
    int fd = -1;
};

// Creates the file anew under a random name, so no other save (of this
// process or another) writes to it; fd -1 and errno set when it cannot.
Temporary make_temporary(const std::string& slot_path) {
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
    // A clash with an existing name (EEXIST) tries a fresh random name, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = slot_path + ".";
        for (size_t k = 0; k < random_letters; ++k) path += letters[pick(random)];
        path += temporary_end;
        // 0666 as a stream opened for writing would create it, the umask applying.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Any error other than EEXIST returns at once with fd -1, leaving errno for the caller's
        // message.
        if (fd >= 0 || errno != EEXIST) return {path, fd};
    }
    // After 100 clashes, errno still holds EEXIST from the last attempt.
    return {"", -1};
}

// Removes the slot's temporary files that have not been written to for the
// stale time before `now` (the time of this save's own file, so the clock of
// the file system holding them decides).
void remove_stale_temporaries(const std::string& slot_path, time_t now) {
    std::filesystem::path slot(slot_path);
    // A slot path with no folder part is swept in the working folder.
    std::filesystem::path folder = slot.has_parent_path() ? slot.parent_path() : ".";
    const std::string name = slot.filename().string();
    std::error_code ec;
    // An error from the directory iterator ends the sweep quietly; the save's result does not
    // depend on it.
    for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        // Built on the slot's own parent so it has the same form as the slot path; for a bare name
        // the parent is empty and the path is the file name alone.
        const std::string path = (slot.parent_path() / entry->path().filename()).string();
        struct stat info {};
        // lstat does not follow symbolic links, so only regular files are ever removed. With now
        // at 1000, a file whose mtime is 400 or less is removed and one of 401 is kept; this
        // save's own file, whose mtime is now, is always kept.
        if (!is_temporary_of(entry->path().filename().string(), name) ||
            ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_mtime > now - stale_seconds) {
            continue;
        }
        if (::unlink(path.c_str()) == 0) {
            log("string_save / removed " + quoted(path) + ", left by a save that did not finish");
        }
    }
}

}  // namespace

// Quotes like `quoted`, but shows a NUL byte as \0, so a path refused for holding one is printed
// whole.
std::string IO::shown(const std::string& path) {
    std::string text = "`";
    for (char c : path) {
        if (c == '\0') {
            text += "\\0";
        } else {
            text += c;
        }
    }
    return text + "`";
}

// Checks each '/'-separated part against NAME_MAX, the last one with room for temporary_suffix, so
// a slot whose temporary could not be created is refused before any write. With NAME_MAX 255, a
// final name of 244 bytes passes and 245 does not; empty parts, from "//" or a leading '/', pass.
std::optional<std::string> IO::unusable_name(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        return "its path holds a NUL byte, which no file name can hold";
    }
    std::string_view rest = path;
    while (true) {
        size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        if (slash != std::string_view::npos) {
            if (name.size() > NAME_MAX) {
                return "its folder name of " + std::to_string(name.size()) +
                       " bytes passes the limit of " + std::to_string(NAME_MAX) +
                       " bytes on file names";
            }
            rest.remove_prefix(slash + 1);
            continue;
        }
        if (name.size() + temporary_suffix > NAME_MAX) {
            return "its file name of " + std::to_string(name.size()) + " bytes, with the " +
                   std::to_string(temporary_suffix) +
                   " bytes a save's temporary file adds, passes the limit of " +
                   std::to_string(NAME_MAX) + " bytes on file names";
        }
        return std::nullopt;
    }
}

std::optional<std::string> IO::not_regular(const std::string& path) {
    std::error_code ec;
    // The entry itself is asked, never opened: opening a FIFO would wait for a writer.
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    switch (status.type()) {
        case std::filesystem::file_type::not_found:
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::regular:
        case std::filesystem::file_type::unknown:
            // A missing entry, or one whose status cannot be read, is not reported here; opening
            // it later gives that error.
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

// Always a folder here, so slot files land relative to the working folder.
std::optional<std::string> IO::app_path_prefs() {
    return "./";
}

void IO::url_open(const std::string& url) {
    log("native url_open / " + url);
}

std::shared_ptr<api::Promise> IO::data_load(const std::optional<std::string>& path,
                                            const DataOptions& options) {
    using api::Promise;
    // An absent or empty path rejects at once; otherwise the load runs in the promise's executor,
    // which holds a shared pointer to this IO.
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
    // The whole view is written as one item, so `written` is 1 only for a full write.
    int32_t written = file_write(file, data, data.length, 1);
    // Buffered bytes are only known to be written once the close succeeds.
    int32_t closed = file_close(file);
    return written == 1 && closed == 0;
}

std::string IO::string_save_path(Slot slot) {
    return slot_path(app_path_prefs(), slot);
}

// The slot file is named by the prefix, a dot and the slot number, an absent slot counting as 0;
// e.g. prefix "save" and slot 3 give "save.3", joined onto `folder` by join_paths.
std::string IO::slot_path(const std::optional<std::string>& folder, Slot slot) {
    api::Debug::assert_not_null(app, "app");
    api::Debug::assert_not_null(app->io, "io");
    const std::string& prefix = app->io->string_save_prefix;
    return text::join_paths({folder, prefix + "." + std::to_string(slot.value_or(0))});
}

std::optional<std::string> IO::string_slot_load(Slot slot) {
    std::string path = string_save_path(slot);
    if (std::optional<std::string> problem = unusable_name(path)) throw SlotUnreadable(*problem);
    std::error_code ec;
    // Only a file that is not there is an empty slot: one that is there but
    // does not read may hold every key, and the next save would write over them.
    if (std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found) {
        return std::nullopt;
    }
    if (std::optional<std::string> kind = not_regular(path)) {
        throw TextError("is " + *kind + ", not a regular file");
    }
    LoadFailure failure;
    auto view = _data_load(path, {}, &failure);
    if (!view) {
        // The message joins the reason to the errno text when one was captured, e.g. "file cannot
        // be opened" followed by the system's text for EACCES.
        throw SlotUnreadable(failure.reason +
                             (failure.error ? ": " + error_text(failure.error) : ""));
    }
    auto bytes = view->window();
    // The bytes are copied as they stand; base64 decoding is left to string_slot_decode.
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
    const std::string number = std::to_string(slot.value_or(0));
    std::error_code ec;
    // insert(...).second is true only the first time a slot number is seen, which limits the note
    // to once per slot for this IO object.
    if ((!folder || folder->empty()) && slots_in_working_folder_.insert(slot.value_or(0)).second) {
        // Once per slot: whoever looks for the save learns where it went.
        std::filesystem::path working = std::filesystem::current_path(ec);
        log("string_save / no preference folder (" + prefs_failure() + "); slot " + number +
            " is saved to " + quoted(path) + " in the working folder " +
            quoted(working.string()));
    }
    auto refuse = [&](const std::string& reason) {
        log("string_save / slot " + number + " not saved to " + shown(path) + ": " + reason);
        return false;
    };
    if (std::optional<std::string> problem = unusable_name(path)) return refuse(*problem);
    // Byte arrays and file counts here are int32_t, so longer text is refused before the cast at
    // the copy.
    if (contents.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return refuse("its text of " + std::to_string(contents.size()) +
                      " bytes passes the 2 GiB a file may hold here");
    }
    // A prefix may name folders inside the preference folder.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // create_directories returns false both when the folder already exists and on error; only a
    // set error code counts as failure.
    if (!parent.empty() && !std::filesystem::create_directories(parent, ec) && ec) {
        return refuse("its folder cannot be made: " + ec.message());
    }
    // Made before any write, so the slot file itself is only ever replaced by the rename.
    Temporary temporary = make_temporary(path);
    if (temporary.fd < 0) {
        return refuse("no temporary file can be made beside it: " + error_text(errno));
    }
    auto data = api::buffers::Uint8Array::create(static_cast<int32_t>(contents.size()));
    if (!contents.empty()) std::memcpy(data->data(), contents.data(), contents.size());
    std::string failure;
    // Cleared so that a failure in data_save that sets no errno reports no stale error text.
    errno = 0;
    // data_save opens the temporary again by its path; the descriptor from make_temporary stays
    // open for the fsync and fstat that follow.
    if (!data_save(temporary.path, *data)) {
        int error = errno;
        failure = "the temporary file " + shown(temporary.path) + " was not written whole" +
                  (error ? ": " + error_text(error) : "");
    } else if (::fsync(temporary.fd) != 0) {
        // On the disk before the rename makes it the slot, so that not even a
        // system crash leaves an empty slot.
        failure = "the temporary file " + shown(temporary.path) +
                  " cannot be flushed to disk: " + error_text(errno);
    } else if (::rename(temporary.path.c_str(), path.c_str()) != 0) {
        failure = "the temporary file " + shown(temporary.path) +
                  " cannot be renamed over it: " + error_text(errno);
    }
    // The temporary's own modification time, read while its descriptor is still open, serves as
    // "now" for the sweep, which runs whether or not the save succeeded.
    struct stat own {};
    if (::fstat(temporary.fd, &own) == 0) remove_stale_temporaries(path, own.st_mtime);
    ::close(temporary.fd);
    // After a successful rename the temporary name no longer exists; on failure it is unlinked so
    // it does not wait for a later sweep.
    if (failure.empty()) return true;
    ::unlink(temporary.path.c_str());
    return refuse(failure);
}

bool IO::string_slot_destroy(Slot slot) {
    std::string path = string_save_path(slot);
    if (std::optional<std::string> problem = unusable_name(path)) {
        log("string_destroy / slot " + std::to_string(slot.value_or(0)) + " not destroyed, " +
            shown(path) + ": " + *problem);
        return false;
    }
    std::error_code ec;
    // Also false when no file was there to remove, since remove reports whether it deleted
    // anything.
    return std::filesystem::remove(path, ec);
}

FileHandle IO::file_handle(const std::string&, const std::optional<std::string>&) {
    // The handle primitives here log and report failure, a null handle or -1, which every caller
    // in this file treats as an error.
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
    // Seeks to the end (whence 2), tells, then seeks back; e.g. at byte 100 of a 5000-byte file it
    // returns 5000 and leaves the file at 100. A failed seek to the end gives -1.
    int32_t position = file_tell(file);
    int32_t end = file_seek(file, 0, 2);
    int32_t size = file_tell(file);
    file_seek(file, position, 0);
    return end < 0 ? -1 : size;
}

std::shared_ptr<IO::View> IO::_data_load(const std::string& path, const DataOptions& options,
                                         LoadFailure* failure) {
    // Fills *failure when one is given: open_failed only when the open itself fails, with errno
    // attached when one was set.
    auto fail = [&](bool open_failed, const std::string& reason, int error = 0,
                    std::optional<std::string> message = {}) -> std::shared_ptr<View> {
        if (failure) {
            *failure = {.open_failed = open_failed,
                        .reason = reason,
                        .error = error,
                        .message = message.value_or("data_load " + reason + " " + quoted(path))};
        }
        return nullptr;
    };
    if (std::optional<std::string> kind = not_regular(path)) {
        // It is there, but never opened: a FIFO would wait for a writer.
        std::string reason = "is " + *kind + ", not a regular file";
        return fail(false, reason, 0, "data_load " + quoted(path) + " " + reason);
    }
    // Cleared so that a failed open which sets nothing reports 0 and gets no error text.
    errno = 0;
    FileHandle file = file_handle(path, options.is_binary() ? "rb" : "r");
    if (!file) return fail(true, "file cannot be opened", errno);
    // Sizes are int32_t, so a file beyond that range, or one that cannot seek, gives -1.
    int32_t size = file_size(file);
    if (size < 0) {
        file_close(file);
        return fail(false, "file too large or not seekable");
    }
    auto view = api::buffers::Uint8Array::create(size);
    // A short read is a failure: the missing bytes would pass for zeros.
    errno = 0;
    // Read as one item of `size` bytes, so anything short of the whole file counts 0 items; an
    // empty file skips the read and yields an empty view.
    if (size != 0 && file_read(file, *view, size, 1) != 1) {
        int error = errno;
        file_close(file);
        return fail(false, "file read failed", error);
    }
    file_close(file);
    return view;
}

}  // namespace loom::core::native::io
