/*
 * Fuzz entry points for the native audio decoders. WAV and OGG bytes are decoded once whole and
 * once as a stream over the same memory, and the two must agree on length and samples.
 * `check_record` tests a record against what it says of itself, `drain` reads a stream in pieces
 * of varying size, and `SoundCore` gives each call an IO system and a silent trace. The OGG pages
 * target first repairs page checksums, the PCM target takes its format from the first byte, and
 * the OGG and PCM targets require the OGG helper's callback table to be empty at the end.
 */
#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/targets/Input.h"
#include "fuzz/targets/Targets.h"
#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/core/native/audio/NativeAudioData.h"
#include "platform/core/native/audio/OGG.h"
#include "platform/core/native/audio/WAV.h"
#include "platform/ogg/Helper.h"
#include "platform/systems/io/IO.h"
#include "platform/types/AudioData.h"

namespace cellarnix::fuzz {

namespace {

using loom::api::buffers::ArrayBufferView;
using loom::core::native::audio::FileAudioData;
using loom::types::AudioData;

// Enough to read any input here whole.
constexpr int32_t stream_limit = 64 << 20;

std::shared_ptr<ArrayBufferView> view_of(const uint8_t* data, size_t size) {
    auto view = loom::api::buffers::Uint8Array::create(static_cast<int32_t>(size));
    // memcpy with a null pointer is undefined even for zero bytes, so an empty input skips it.
    if (size > 0) std::memcpy(view->data(), data, size);
    return view;
}

// A platform core with its IO system, silent.
class SoundCore {
public:
    SoundCore() {
        loom::api::Debug::set_trace([](const std::string&, const loom::api::TracePosition&) {});
        core->config = core->default_config();
        core->io = std::make_shared<loom::systems::io::IO>(core.get());
    }
    // The trace hook is global; resetting it keeps the silence from outlasting the run.
    ~SoundCore() { loom::api::Debug::reset_trace(); }
    SoundCore(const SoundCore&) = delete;
    SoundCore& operator=(const SoundCore&) = delete;

    loom::App host;
    std::shared_ptr<loom::Loom> core = loom::Loom::create(&host);
    // Declared after `core`, so `core` is already initialized when this reads it.
    loom::Loom* app = core.get();
};

// The record's samples fit what it says of itself.
void check_record(const AudioData& record) {
    check(record.length >= 0, "a length is never negative");
    check(record.channels >= 1 && record.rate >= 1, "a record has channels and a rate");
    // Only a whole record ties its samples to its length; a stream's samples are not checked here.
    if (!record.is_stream && record.samples) {
        check(record.samples->length == record.length, "the samples are the record's length");
    } else if (!record.is_stream) {
        check(record.length == 0, "a whole record without samples is empty");
    }
}

// Everything a stream delivers, read in pieces of odd sizes from its start.
std::vector<uint8_t> drain(AudioData& record) {
    std::vector<uint8_t> out;
    // 4099 is the largest piece ever asked for, since `wanted` runs from 1 to 4099.
    auto into = loom::api::buffers::Uint8Array::create(4099);
    std::vector<int32_t> result;
    record.seek(0);
    // Bounded both in reads and in bytes, so a stream that never reports its end still stops.
    for (int32_t k = 0; k < (1 << 20) && static_cast<int32_t>(out.size()) < stream_limit; ++k) {
        // Sizes wander over the range: k = 0 asks for 1 byte, k = 1 for 7920 % 4099 + 1 = 3822, k
        // = 2 for 15838 % 4099 + 1 = 3542.
        int32_t wanted = 1 + static_cast<int32_t>((int64_t{k} * 7919) % 4099);
        record.portion(*into, -1, wanted, result);
        check(result.size() == 2, "a read reports bytes and the end");
        check(result[0] >= 0 && result[0] <= wanted, "a read delivers at most what was asked");
        out.insert(out.end(), into->data(), into->data() + result[0]);
        // The bytes of the final read were already appended before the end flag is tested.
        if (result[1] == 1) break;
        // Only a request smaller than one frame of channels * 2 bytes may return nothing before
        // the end; any larger request must make progress.
        check(result[0] > 0 || wanted < record.channels * 2, "a read before the end delivers bytes");
    }
    return out;
}

std::vector<uint8_t> bytes_of(const std::shared_ptr<ArrayBufferView>& view) {
    if (!view) return {};
    auto window = view->window();
    return {window.begin(), window.end()};
}

}  // namespace

int fuzz_wav_bytes(const uint8_t* data, size_t size) {
    SoundCore sound;
    auto bytes = view_of(data, size);
    auto whole = loom::core::native::audio::WAV::from_bytes(sound.app, "fuzz.wav", bytes);
    // The stream reads the same memory through the IO module's handle, as it would a file on disk.
    auto handle = sound.core->io->module->file_handle_from_mem(*bytes, bytes->length);
    auto stream = loom::core::native::audio::WAV::from_file_handle(sound.app, handle, "fuzz.wav",
                                                                   true);
    // The stream holds the bytes for as long as it reads them through the handle.
    if (stream) stream->memory = bytes;
    check((whole != nullptr) == (stream != nullptr), "a stream opens as the whole file does");
    if (whole) {
        check_record(*whole);
        check_record(*stream);
        check(stream->length == whole->length, "a stream has the whole file's length");
        check(drain(*stream) == bytes_of(whole->samples), "a stream reads the whole samples");
        whole->destroy();
        stream->destroy();
    }
    return 0;
}

namespace {

// Decodes the bytes whole and as a stream, which must agree.
int decode_ogg(const std::shared_ptr<ArrayBufferView>& bytes) {
    SoundCore sound;
    auto whole = loom::core::native::audio::OGG::from_bytes(sound.app, "fuzz.ogg", bytes);
    if (whole) {
        check_record(*whole);
        // With 2 channels a frame is 4 bytes, so a length of 4096 passes and 4098 fails.
        check(whole->length % (whole->channels * 2) == 0, "whole sample frames");
        auto handle = sound.core->io->module->file_handle_from_mem(*bytes, bytes->length);
        auto stream = loom::core::native::audio::OGG::from_file_handle(sound.app, handle,
                                                                       "fuzz.ogg", true, bytes);
        // The stream is tried only after a whole decode succeeded, so here it must open.
        check(stream != nullptr, "a stream opens as the whole file does");
        check_record(*stream);
        check(drain(*stream) == bytes_of(whole->samples), "a stream decodes the whole samples");
        stream->destroy();
        whole->destroy();
    }
    // Each decoder, whether it succeeded or failed, must have removed what it registered with the
    // helper.
    check(loom::ogg::Helper::callbacks.empty(), "every decoder leaves the binding");
    return 0;
}

// Gives every whole page in the bytes its right checksum, so that a changed byte reaches the
// decoder instead of failing the page's check.
void repair_page_checksums(ArrayBufferView& bytes) {
    uint8_t* data = bytes.data();
    size_t size = bytes.window().size();
    size_t at = 0;
    // A page header is 27 fixed bytes; the byte at offset 26 counts the segment table entries that
    // follow.
    while (at + 27 <= size) {
        if (std::memcmp(data + at, "OggS", 4) != 0) {
            // No capture pattern here: slide one byte, so pages are still found after junk.
            ++at;
            continue;
        }
        size_t header = 27 + size_t{data[at + 26]};
        if (at + header > size) break;
        size_t body = 0;
        // The body is the sum of the segment sizes, e.g. segments 255 and 10 make a 265-byte body.
        for (size_t k = 27; k < header; ++k) body += data[at + k];
        // A page that runs past the end is skipped one byte at a time, since a later capture
        // pattern may still start a whole page.
        if (at + header + body > size) {
            ++at;
            continue;
        }
        ogg_page page{data + at, static_cast<long>(header), data + at + header,
                      static_cast<long>(body)};
        // libogg recomputes the page CRC over header and body and writes it into the header in
        // place, changing the input bytes.
        ogg_page_checksum_set(&page);
        at += header + body;
    }
}

}  // namespace

int fuzz_ogg_bytes(const uint8_t* data, size_t size) {
    return decode_ogg(view_of(data, size));
}

int fuzz_ogg_pages(const uint8_t* data, size_t size) {
    auto bytes = view_of(data, size);
    repair_page_checksums(*bytes);
    return decode_ogg(bytes);
}

int fuzz_pcm_dispatch(const uint8_t* data, size_t size) {
    SoundCore sound;
    Input input(data, size);
    // The first byte names the format given, if any; the rest are the bytes.
    uint8_t choice = input.byte();
    std::optional<loom::types::AudioFormatType> format;
    // Remainders 0 to 4 of choice % 7 name a format; 5 and 6 leave none. E.g. byte 12 gives 5, so
    // no format is given.
    if (choice % 7 < 5) format = static_cast<loom::types::AudioFormatType>(choice % 7);
    // With no input there is no choice byte to drop.
    size_t skip = size > 0 ? 1 : 0;
    auto bytes = view_of(data + skip, size - skip);
    auto record = loom::core::native::audio::NativeAudioData::data_from_bytes_direct(
        sound.app, std::string("fuzz.pcm"), bytes, format);
    // No format counts as raw PCM, the case that must always yield a record.
    bool pcm = !format || *format == loom::types::AudioFormatType::af_pcm;
    if (pcm) {
        check(record != nullptr, "raw bytes always make a record");
        // The same view, not a copy: raw bytes become the samples themselves.
        check(record->samples == bytes && record->length == bytes->length,
              "raw bytes are the samples themselves");
    }
    if (record) {
        check_record(*record);
        check(!record->is_stream, "bytes are never a stream");
        record->destroy();
    }
    check(loom::ogg::Helper::callbacks.empty(), "every decoder leaves the binding");
    return 0;
}

}  // namespace cellarnix::fuzz
