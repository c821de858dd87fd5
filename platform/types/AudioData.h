#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types/Enums.h"

namespace loom {
class Loom;
}
namespace loom::api::buffers {
class ArrayBufferView;
}

namespace loom::types {

// What a record is made from. Every absent field is written back with the
// record's default, so the caller sees what the record took.
struct AudioDataOptions {
    std::optional<std::string> id = std::nullopt;
    std::optional<int32_t> rate = std::nullopt;
    std::optional<int32_t> length = std::nullopt;
    std::optional<AudioFormatType> format = std::nullopt;
    std::optional<int32_t> channels = std::nullopt;
    std::optional<bool> is_stream = std::nullopt;
    std::optional<std::shared_ptr<api::buffers::ArrayBufferView>> samples = std::nullopt;
};

// A decoded or streamed sound: what the decoders hand to playback. The base
// record is complete in itself (a custom format would use it as it is); each
// reader extends it with the file it reads from.
class AudioData {
public:
    using View = api::buffers::ArrayBufferView;
    // Bytes delivered, and 1 when the data has ended (0 otherwise).
    using Result = std::vector<int32_t>;

    AudioData(Loom* app, AudioDataOptions& options);
    AudioData(Loom* app, AudioDataOptions&& options) : AudioData(app, options) {}
    explicit AudioData(Loom* app = nullptr) : AudioData(app, AudioDataOptions{}) {}
    virtual ~AudioData() = default;

    Loom* app = nullptr;
    std::optional<std::string> id = "AudioData";
    // The whole sample data when it was read at load time; null for a stream.
    std::shared_ptr<View> samples;
    int32_t rate = 44100;
    // Bytes of the whole sample data, held or still in the file.
    int32_t length = 0;
    int32_t channels = 1;
    // The speaker of each channel, as a WAV file's channel mask gives them (bit 0 front left,
    // 1 front right, 2 front centre, 3 low frequency, ...); 0 when the file names none, and
    // playback then takes the layout usual for the channel count.
    uint32_t channel_mask = 0;
    std::optional<AudioFormatType> format = AudioFormatType::af_unknown;
    bool is_stream = false;
    // Set by the base `destroy`.
    bool destroyed = false;

    // Drops the id and the samples, taking the bytes from every holder of the
    // sample view. The record is shared (a sound asset and the source playing
    // it both hold it), so only the first call does anything.
    virtual void destroy();
    // Moves the read position to a byte of the sample data; true when the
    // reader moved there.
    virtual bool seek(int32_t to);
    // Reads up to `length` bytes from `start` (-1: the current position) into
    // the first bytes of `into`; `into_result` becomes {bytes, ended}.
    virtual Result& portion(View& into, int32_t start, int32_t length, Result& into_result);

    // { "AudioData":true, "id":..., "rate":..., ... }
    std::string toString() const;
    // Bytes per sample frame as playback takes them: 16-bit samples of every channel.
    int32_t frame_bytes() const;

protected:
    static Result& settle(Result& result, int32_t bytes, bool ended);
};

}  // namespace loom::types
