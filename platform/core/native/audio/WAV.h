#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/native/audio/Files.h"

namespace loom::core::native::audio {

// A WAV file's sound: the data chunk's bytes as they stand in the file, read
// at load time or, for a stream, from the open file.
class AudioDataWAV : public FileAudioData {
public:
    AudioDataWAV(Loom* app, FileHandle handle, int32_t data_offset,
                 types::AudioDataOptions& options)
        : FileAudioData(app, handle, options), data_offset(data_offset) {}

    // File position of the first byte of the data chunk's data.
    int32_t data_offset = 0;

    // True when the file is now at that byte of the sample data; a negative byte is refused
    // and moves nothing.
    bool seek(int32_t to) override;
    // Delivers the bytes actually read, complete on a short read; from before the data it
    // delivers nothing, complete.
    Result& portion(View& into, int32_t start, int32_t length, Result& into_result) override;
};

// Reads RIFF/WAVE files of 16-bit PCM samples. A file that is not one gives
// no record and a trace line; a data chunk that runs past the file's end
// gives the bytes that are there.
class WAV {
public:
    static constexpr const char* ID_RIFF = "RIFF";
    static constexpr const char* ID_WAVE = "WAVE";
    static constexpr const char* ID_FMT = "fmt ";
    static constexpr const char* ID_DATA = "data";

    struct Chunk {
        std::string id;
        // Where its data begins.
        int32_t offset = 0;
        // Read for the format chunk, and for the data chunk of a whole read.
        std::shared_ptr<api::buffers::ArrayBufferView> data;
        int64_t data_length = 0;
        // False when the header could not be read whole.
        bool complete = false;
    };

    static std::shared_ptr<AudioDataWAV> from_file(Loom* app, const std::string& path,
                                                   bool is_stream);
    // Never a stream.
    static std::shared_ptr<AudioDataWAV> from_bytes(
        Loom* app, const std::string& id, const std::shared_ptr<api::buffers::ArrayBufferView>& bytes);
    // The handle is the record's from then on: closed with it, or at once on failure.
    static std::shared_ptr<AudioDataWAV> from_file_handle(Loom* app, FileHandle handle,
                                                          const std::string& id, bool is_stream);
    // Reads the chunk's header, then its data for the format chunk, and for the data chunk
    // unless `is_stream`; moves past any other chunk, and past a stream's data chunk.
    static Chunk read_chunk(Loom* app, FileHandle handle, bool is_stream);
};

}  // namespace loom::core::native::audio
