#pragma once

#include <memory>
#include <string>

#include "platform/core/native/audio/Files.h"

namespace loom::core::native::audio {

// Headerless sample data, taken as 16-bit mono at 44100 Hz.
class AudioDataPCM : public FileAudioData {
public:
    AudioDataPCM(Loom* app, FileHandle handle, types::AudioDataOptions& options)
        : FileAudioData(app, handle, options) {}

    // Closes the file; `app` goes with it.
    void destroy() override;
    // False without a file.
    bool seek(int32_t to) override;
    // Traces what it reads; 0 bytes and ended without a file.
    Result& portion(View& into, int32_t start, int32_t length, Result& into_result) override;
};

class PCM {
public:
    // None when the file cannot be opened, sized or (unless streamed) read whole.
    static std::shared_ptr<AudioDataPCM> from_file(Loom* app, const std::string& path,
                                                   bool is_stream);
    // The record's samples are the bytes given, not a copy.
    static std::shared_ptr<AudioDataPCM> from_bytes(
        Loom* app, const std::string& id, const std::shared_ptr<api::buffers::ArrayBufferView>& bytes);
};

}  // namespace loom::core::native::audio
