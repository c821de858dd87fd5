#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/native/audio/Files.h"

namespace loom::core::native::audio {

// An Ogg Vorbis stream's sound, decoded to signed 16-bit little-endian
// samples interleaved by channel, 3 to 8 channels in the order of WAV files:
// whole at load time, or piece by piece for a stream. The record owns its
// decoder and its file.
class AudioDataOGG : public FileAudioData {
public:
    // Takes ownership of `oggfile` (an OggVorbis_File).
    AudioDataOGG(Loom* app, FileHandle handle, void* oggfile, types::AudioDataOptions& options)
        : FileAudioData(app, handle, options), oggfile(oggfile) {}
    ~AudioDataOGG() override;

    // The decoder; null once destroyed.
    void* oggfile = nullptr;
    // The stream's entry in the Ogg binding.
    int32_t binding = 0;
    // Whether the decoder was opened (and so must be cleared).
    bool opened = false;
    // Bytes delivered since the last seek, counted from the start of the data: reads stop at
    // `length`, whatever more the stream would decode.
    int64_t position = 0;

    // A byte of the decoded samples, taken to its sample frame.
    bool seek(int32_t to) override;
    Result& portion(View& into, int32_t start, int32_t length, Result& into_result) override;
    // Closes the file, clears the decoder and frees its entry in the binding.
    void destroy() override;
};

class OGG {
public:
    static std::shared_ptr<AudioDataOGG> from_file(Loom* app, const std::string& path,
                                                   bool is_stream);
    // Never a stream.
    static std::shared_ptr<AudioDataOGG> from_bytes(
        Loom* app, const std::string& id, const std::shared_ptr<api::buffers::ArrayBufferView>& bytes);
    // None (and a trace line) when the decoder refuses the
    // stream, its links differ in channels or rate, a link's headers are unfit
    // or its decoded size does not fit; the handle is closed then. Every link's
    // headers are found by its serial number, past other streams' pages.
    static std::shared_ptr<AudioDataOGG> from_file_handle(
        Loom* app, FileHandle handle, const std::string& id, bool is_stream,
        std::shared_ptr<api::buffers::ArrayBufferView> memory = nullptr);
    // The decoder's name of a result code, or its digits.
    static std::string code(int32_t result);

    static int32_t ogg_read(AudioDataOGG& record, int32_t size, int32_t count,
                            api::buffers::ArrayBufferView& into);
    // 0, or -1 when the file could not move there.
    static int32_t ogg_seek(AudioDataOGG& record, int64_t offset, int32_t whence);
    static int64_t ogg_tell(AudioDataOGG& record);
};

}  // namespace loom::core::native::audio
