#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/native/io/IO.h"
#include "platform/types/AudioData.h"

namespace loom::core::native::audio {

using FileHandle = io::FileHandle;

// The file module of the core's IO system, through which every reader reads.
io::IO& files_of(Loom* app);

// The four characters at `at` of a view, as text.
std::string chars_at(const api::buffers::ArrayBufferView& bytes, int32_t at);

// A value between grave accents, as the readers' messages quote names.
std::string quoted(const std::string& value);

// A reader's options: its format and what it knows of the sound so far.
types::AudioDataOptions reader_options(const std::string& id, bool is_stream,
                                       types::AudioFormatType format, int32_t rate,
                                       int32_t channels,
                                       std::shared_ptr<api::buffers::ArrayBufferView> samples = nullptr,
                                       int32_t length = 0);

// A stream over the bytes; null without bytes or when they are empty.
FileHandle open_bytes(Loom* app, const std::shared_ptr<api::buffers::ArrayBufferView>& bytes);

// What a read of `length` bytes may take when `remaining` bytes of data are left: never more
// than they nor than the room of `into`; `complete` when the rest of the data fits.
struct Fit {
    int32_t count = 0;
    bool complete = false;
};
Fit fit(int64_t remaining, int32_t length, const api::buffers::ArrayBufferView& into);

// A reader's record over an open stream: the stream, and the bytes behind it
// when it reads from memory, kept alive while the stream is open.
class FileAudioData : public types::AudioData {
public:
    FileAudioData(Loom* app, FileHandle handle, types::AudioDataOptions& options)
        : AudioData(app, options), handle(handle) {}

    // Null once closed.
    FileHandle handle = nullptr;
    std::shared_ptr<api::buffers::ArrayBufferView> memory;

    // Closes the stream once; the id and the samples stay.
    void destroy() override;

    // Bytes left in the stream after its position; 0 when it cannot tell.
    int64_t bytes_left();
};

}  // namespace loom::core::native::audio
