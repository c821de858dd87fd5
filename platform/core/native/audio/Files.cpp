/*
 * Helpers the audio readers share: reaching the core's IO module, quoting text, building reader
 * options and opening a stream over bytes in memory. They also bound a read by the data left and
 * the room in the destination, and give the base record that closes its stream and counts the
 * bytes left in it.
 */
#include "platform/core/native/audio/Files.h"

#include <algorithm>

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/systems/io/IO.h"

namespace loom::core::native::audio {

// Each link from app to its IO module is asserted in turn, so the reference is never formed
// through a null.
io::IO& files_of(Loom* app) {
    api::Debug::assert_not_null(app, "app");
    api::Debug::assert_not_null(app->io, "app.io");
    api::Debug::assert_not_null(app->io->module, "app.io.module");
    return *app->io->module;
}

std::string chars_at(const api::buffers::ArrayBufferView& bytes, int32_t at) {
    std::span<const uint8_t> window = bytes.window();
    std::string text;
    // Stops at the window's end, so fewer than four characters come back near it: with six bytes
    // and at 4, the text has two.
    for (int32_t k = at; k < at + 4 && k < static_cast<int32_t>(window.size()); ++k) {
        text.push_back(static_cast<char>(window[static_cast<size_t>(k)]));
    }
    return text;
}

std::string quoted(const std::string& value) {
    return "`" + value + "`";
}

types::AudioDataOptions reader_options(const std::string& id, bool is_stream,
                                       types::AudioFormatType format, int32_t rate,
                                       int32_t channels,
                                       std::shared_ptr<api::buffers::ArrayBufferView> samples,
                                       int32_t length) {
    return {.id = id,
            .rate = rate,
            .length = length,
            .format = format,
            .channels = channels,
            .is_stream = is_stream,
            .samples = std::move(samples)};
}

FileHandle open_bytes(Loom* app, const std::shared_ptr<api::buffers::ArrayBufferView>& bytes) {
    // A null view gives a null handle without touching the IO module.
    return bytes ? files_of(app).file_handle_from_mem(*bytes, bytes->length) : nullptr;
}

Fit fit(int64_t remaining, int32_t length, const api::buffers::ArrayBufferView& into) {
    // Example: remaining 100, length 64, room 50 gives count 50 and not complete; remaining 30
    // gives 30 and complete. Negative values become 0.
    int64_t count = std::min<int64_t>(length, static_cast<int64_t>(into.window().size()));
    if (remaining > count) return {static_cast<int32_t>(std::max<int64_t>(count, 0)), false};
    return {static_cast<int32_t>(std::max<int64_t>(remaining, 0)), true};
}

void FileAudioData::destroy() {
    // The stream is closed before `memory` is dropped, because a memory stream reads from those
    // bytes.
    if (handle) files_of(app).file_close(handle);
    handle = nullptr;
    memory = nullptr;
}

int64_t FileAudioData::bytes_left() {
    io::IO& files = files_of(app);
    int32_t size = files.file_size(handle);
    int32_t at = files.file_tell(handle);
    // A negative size or position means the size cannot be told, so 0 is returned; size 1000 at
    // 400 gives 600.
    if (size < 0 || at < 0) return 0;
    return std::max<int64_t>(0, static_cast<int64_t>(size) - at);
}

}  // namespace loom::core::native::audio
