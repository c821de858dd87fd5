/*
 * Connects the decoder library's C read, seek, close and tell hooks to per-stream function
 * objects. `ov_open_callbacks` files a Record under a fresh id and hands the decoder a heap cell
 * holding that id as its data source. The four trampolines read the id back from that cell and go
 * through the static `*_callback` functions, which look up the record and call the caller's
 * function with its user data. A process reset empties the registry and restarts numbering.
 * `ov_read` and `ov_comment` wrap the decoder's output calls on a file already opened this way.
 */
#include "platform/ogg/Helper.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/ProcessState.h"
#include "platform/buffers/Uint8Array.h"

namespace loom::ogg {

// Entries stay until `release` or a process reset erases them; the decoder's data-source pointer
// lives inside its entry.
std::map<int32_t, Helper::Record> Helper::callbacks;
int32_t Helper::cb_seq = 0;

namespace {

// The comma expression installs the reset hook during static initialisation and leaves
// `registered` true.
const bool registered = (ProcessState::on_reset([] {
                             Helper::callbacks.clear();
                             Helper::cb_seq = 0;
                         }),
                         true);

// A null data source maps to id 0; ids are handed out from 1, so the lookup then finds no record.
int32_t id_of(void* datasource) {
    return datasource ? *static_cast<int32_t*>(datasource) : 0;
}

const Helper::Record* record_of(int32_t id) {
    auto at = Helper::callbacks.find(id);
    return at == Helper::callbacks.end() ? nullptr : &at->second;
}

size_t read_trampoline(void* ptr, size_t size, size_t count, void* datasource) {
    size_t wanted = size * count;
    // Refuses a zero size, a size times count that wraps, or a total beyond int32, so the casts
    // below keep the value; size 4, count 3 gives 12 bytes wanted.
    if (size == 0 || wanted / size != count || wanted > std::numeric_limits<int32_t>::max()) {
        return 0;
    }
    auto bytes = api::buffers::Uint8Array::create(static_cast<int32_t>(wanted));
    int32_t read = Helper::read_callback(id_of(datasource), static_cast<int32_t>(size),
                                         static_cast<int32_t>(count), *bytes);
    // A negative answer delivers nothing and an answer above the request is cut to it: 20 read of
    // 12 wanted delivers 12.
    size_t delivered = std::min<size_t>(read > 0 ? static_cast<size_t>(read) : 0, wanted);
    if (delivered > 0) std::memcpy(ptr, bytes->data(), delivered);
    // The decoder reads a zero with errno set as a read error, not as the end.
    else errno = 0;
    return delivered;
}

int seek_trampoline(void* datasource, ogg_int64_t offset, int whence) {
    return Helper::seek_callback(id_of(datasource), offset, whence);
}

int close_trampoline(void* datasource) {
    return Helper::close_callback(id_of(datasource));
}

long tell_trampoline(void* datasource) {
    return static_cast<long>(Helper::tell_callback(id_of(datasource)));
}

}  // namespace

int32_t Helper::ov_open_callbacks(void* userdata, void* file,
                                  const api::buffers::ArrayBufferView* initial,
                                  int32_t initial_count, Callbacks given, int32_t* id) {
    (void)registered;
    // Pre-increment, so the first stream gets id 1.
    int32_t stream = ++cb_seq;
    Record& record = callbacks[stream];
    record.userdata = userdata;
    record.file = file;
    record.callbacks = std::move(given);
    record.id = stream;
    // The decoder keeps this pointer, so it must stay alive until the record is erased.
    record.source = std::make_unique<int32_t>(stream);
    if (id) *id = stream;
    ov_callbacks trampolines{read_trampoline, seek_trampoline, close_trampoline, tell_trampoline};
    const char* bytes = nullptr;
    long count = 0;
    // Bytes the caller has already read from the stream; the count is cut to the view's window, so
    // 100 over a 64-byte window passes 64.
    if (initial && initial_count > 0) {
        bytes = reinterpret_cast<const char*>(initial->data());
        count = std::min<long>(initial_count, static_cast<long>(initial->window().size()));
    }
    return ::ov_open_callbacks(record.source.get(), static_cast<OggVorbis_File*>(file), bytes,
                               count, trampolines);
}

void Helper::release(int32_t id) {
    callbacks.erase(id);
}

int32_t Helper::read_callback(int32_t id, int32_t size, int32_t count,
                              api::buffers::ArrayBufferView& into) {
    const Record* record = record_of(id);
    if (!record || !record->callbacks.read_fn) return 0;
    return record->callbacks.read_fn(record->userdata, size, count, into);
}

int32_t Helper::seek_callback(int32_t id, int64_t offset, int32_t whence) {
    const Record* record = record_of(id);
    if (!record || !record->callbacks.seek_fn) return -1;
    // Every negative answer becomes -1, every other one 0.
    return record->callbacks.seek_fn(record->userdata, offset, whence) < 0 ? -1 : 0;
}

int64_t Helper::tell_callback(int32_t id) {
    const Record* record = record_of(id);
    if (!record || !record->callbacks.tell_fn) return -1;
    return record->callbacks.tell_fn(record->userdata);
}

int32_t Helper::close_callback(int32_t id) {
    const Record* record = record_of(id);
    // A close always reports success, whatever the caller's function does.
    if (record && record->callbacks.close_fn) record->callbacks.close_fn(record->userdata);
    return 0;
}

int32_t Helper::ov_read(void* file, api::buffers::ArrayBufferView& dest, int32_t offset,
                        int32_t length, bool bigendian, int32_t word, bool sgned) {
    // With a window of 100 bytes, offset 40 and length 80, at most 60 bytes are decoded.
    int64_t room = static_cast<int64_t>(dest.window().size()) - offset;
    int32_t count = static_cast<int32_t>(std::min<int64_t>(length, room));
    if (offset < 0 || count <= 0) return 0;
    int bitstream = -1;
    return static_cast<int32_t>(::ov_read(static_cast<OggVorbis_File*>(file),
                                          reinterpret_cast<char*>(dest.data()) + offset, count,
                                          bigendian ? 1 : 0, word, sgned ? 1 : 0, &bitstream));
}

std::optional<Comment> Helper::ov_comment(void* file, int32_t) {
    // -1 asks for the comments of the current logical bitstream.
    vorbis_comment* block = ::ov_comment(static_cast<OggVorbis_File*>(file), -1);
    if (!block) return std::nullopt;
    Comment comment;
    if (block->vendor) comment.vendor = block->vendor;
    for (int k = 0; k < block->comments; ++k) {
        // Each comment is copied by its stored length, so embedded NUL bytes are kept.
        comment.comments.emplace_back(block->user_comments[k],
                                      static_cast<size_t>(block->comment_lengths[k]));
    }
    return comment;
}

}  // namespace loom::ogg
