/*
 * Parses RIFF/WAVE files by walking their chunks. from_file_handle checks the 12-byte header, then
 * calls read_chunk again and again, at most chunk_limit times, until both the format and the data
 * chunk have been seen or a chunk cannot be passed. Format gathers the format chunk's fields and
 * decides whether playback can take them. The data chunk's offset and size go to the AudioDataWAV
 * record, with its bytes unless streaming. seek and portion then work relative to data_offset on
 * the record's own handle.
 */
#include "platform/core/native/audio/WAV.h"

#include <algorithm>
#include <limits>

#include "platform/api/Debug.h"
#include "platform/buffers/Uint8Array.h"

namespace loom::core::native::audio {

namespace {

using api::buffers::ArrayBufferView;
using api::buffers::Uint8Array;

// Bounds the walk: at most 32 chunk headers are read in the search for the format and data chunks.
constexpr int32_t chunk_limit = 32;
// The format chunk's fields that are read lie in its first 40 bytes.
constexpr int64_t format_bytes = 40;
// Format tags of the format chunk, from the WAV format: 1 is plain PCM, 0xFFFE the extensible
// form.
constexpr int32_t format_pcm = 1;
constexpr int32_t format_extensible = 0xFFFE;

// Little-endian; bytes past the end of the view read as 0, so a short format chunk gives zero
// fields instead of reading beyond it.
uint32_t u16_at(const ArrayBufferView& bytes, int32_t at) {
    std::span<const uint8_t> window = bytes.window();
    auto byte = [&](int32_t k) -> uint32_t {
        return k < static_cast<int32_t>(window.size()) ? window[static_cast<size_t>(k)] : 0u;
    };
    return byte(at) | byte(at + 1) << 8;
}

// Two 16-bit halves, low first: bytes 44 AC 00 00 give 0xAC44, which is 44100.
uint32_t u32_at(const ArrayBufferView& bytes, int32_t at) {
    return u16_at(bytes, at) | u16_at(bytes, at + 2) << 16;
}

// Bytes the file holds from `offset` on; 0 when it cannot tell.
int64_t held_after(io::IO& files, FileHandle handle, int32_t offset) {
    int32_t size = files.file_size(handle);
    // An unknown size gives 0, and an offset past the end is clamped to 0 instead of going
    // negative.
    return size < 0 ? 0 : std::max<int64_t>(0, static_cast<int64_t>(size) - offset);
}

void log(const std::string& message) {
    api::Debug::log("AudioDataWAV", "audiodatawav", "assets / audio / wav / file " + message);
}

// What the format chunk says, and whether playback can take it.
struct Format {
    bool found = false;
    uint32_t tag = 0;
    // These defaults feed only text(), because from_file_handle copies fields to the record only
    // when a format chunk was found.
    uint32_t channels = 1;
    uint32_t rate = 44100;
    uint32_t bits = 16;
    // The extensible form's speaker positions; 0 when the file names none.
    uint32_t channel_mask = 0;

    // Offsets follow the format chunk's layout: tag at 0, channels at 2, rate at 4, bits per
    // sample at 14; the extensible form adds the channel mask at 20 and its subformat at 24.
    void read(const ArrayBufferView& data) {
        found = true;
        tag = u16_at(data, 0);
        channels = u16_at(data, 2);
        rate = u32_at(data, 4);
        bits = u16_at(data, 14);
        // The extensible form names its coding in the first two bytes of its subformat.
        if (tag == format_extensible) {
            channel_mask = u32_at(data, 20);
            // Any subformat other than PCM keeps the extensible tag, which playable() then
            // refuses.
            tag = u16_at(data, 24) == format_pcm ? format_pcm : tag;
        }
    }
    // A file with no format chunk passes and keeps the record's defaults. The rate cap keeps the
    // later cast of rate to int32_t from going negative.
    bool playable() const {
        return !found || (tag == format_pcm && bits == 16 && channels >= 1 && rate >= 1 &&
                          rate <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()));
    }
    std::string text() const {
        return "format " + std::to_string(tag) + ", " + std::to_string(bits) + " bits, " +
               std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz";
    }
};

}  // namespace

bool AudioDataWAV::seek(int32_t to) {
    if (!handle) return false;
    // Added in 64 bits, so that data_offset plus a large `to` cannot overflow before the check
    // against the int32_t limit.
    int64_t target = static_cast<int64_t>(data_offset) + to;
    if (to < 0 || target > std::numeric_limits<int32_t>::max()) return false;
    return files_of(app).file_seek(handle, static_cast<int32_t>(target), 0) == target;
}

AudioDataWAV::Result& AudioDataWAV::portion(View& into, int32_t start, int32_t length,
                                            Result& into_result) {
    if (!handle) return settle(into_result, 0, true);
    // A start of -1 reads on from wherever the file stands.
    if (start != -1) seek(start);
    io::IO& files = files_of(app);
    int32_t at = files.file_tell(handle);
    // A position before the data, or an untold one (-1), delivers nothing and ends the sound.
    if (at < data_offset) return settle(into_result, 0, true);
    // Remaining bytes are the length minus those already past data_offset; e.g. data_offset 44,
    // length 1000, position 544 leaves 500.
    Fit part = fit(static_cast<int64_t>(this->length) - (at - data_offset), length, into);
    if (part.count <= 0) return settle(into_result, 0, true);
    int32_t read = files.file_read(handle, into, 1, part.count);
    // A short read means the file ended early.
    return settle(into_result, read, part.complete || read < part.count);
}

std::shared_ptr<AudioDataWAV> WAV::from_file(Loom* app, const std::string& path,
                                             bool is_stream) {
    return from_file_handle(app, files_of(app).file_handle(path, "rb"), path, is_stream);
}

std::shared_ptr<AudioDataWAV> WAV::from_bytes(Loom* app, const std::string& id,
                                              const std::shared_ptr<ArrayBufferView>& bytes) {
    auto record = from_file_handle(app, open_bytes(app, bytes), id, false);
    // The record holds the caller's view in `memory` alongside the handle opened over it.
    if (record) record->memory = bytes;
    return record;
}

WAV::Chunk WAV::read_chunk(Loom* app, FileHandle handle, bool is_stream) {
    io::IO& files = files_of(app);
    Chunk chunk;
    auto header = Uint8Array::create(8);
    // One item of 8 bytes, four id characters then a little-endian 32-bit data length; a result of
    // 1 means the whole header arrived.
    chunk.complete = files.file_read(handle, *header, 8, 1) == 1;
    chunk.id = chars_at(*header, 0);
    chunk.data_length = u32_at(*header, 4);
    // The position just after the header is where the chunk's data begins.
    chunk.offset = files.file_tell(handle);
    if (!chunk.complete || chunk.offset < 0) {
        // A header cut short names no chunk.
        chunk.id.clear();
        chunk.complete = false;
        return chunk;
    }
    // Computed in 64 bits, because a 32-bit data length added to the offset can pass the int32_t
    // range.
    int64_t end = static_cast<int64_t>(chunk.offset) + chunk.data_length;
    if (chunk.id == ID_FMT) {
        // Only the first 40 bytes are kept; a shorter chunk gives a shorter view, and the field
        // readers see 0 past its end.
        chunk.data = Uint8Array::create(static_cast<int32_t>(std::min(chunk.data_length, format_bytes)));
        files.file_read(handle, *chunk.data, 1, chunk.data->length);
    } else if (chunk.id == ID_DATA && !is_stream) {
        // Never more than the file holds: a chunk cut short gives the bytes that are there.
        int64_t held = std::min(chunk.data_length, held_after(files, handle, chunk.offset));
        chunk.data = Uint8Array::create(static_cast<int32_t>(held));
        int32_t read = files.file_read(handle, *chunk.data, 1, chunk.data->length);
        // A read that comes up short all the same keeps what it delivered.
        if (read < chunk.data->length) chunk.data = chunk.data->subarray(0, std::max(read, 0));
    }
    // Chunks of odd size are followed by a pad byte.
    int64_t next = end + (chunk.data_length & 1);
    // A next position beyond the int32_t range, or a failed seek, ends the walk after this chunk;
    // e.g. a data length of 0xFFFFFFF0 at offset 44 reaches 4294967324 and ends it.
    if (next > std::numeric_limits<int32_t>::max() ||
        files.file_seek(handle, static_cast<int32_t>(next), 0) < 0) {
        chunk.complete = false;
    }
    return chunk;
}

std::shared_ptr<AudioDataWAV> WAV::from_file_handle(Loom* app, FileHandle handle,
                                                    const std::string& id, bool is_stream) {
    if (!handle) return nullptr;
    io::IO& files = files_of(app);
    // The 44100 and 1 stand until a found format chunk replaces them.
    auto options = reader_options(id, is_stream, types::AudioFormatType::af_wav, 44100, 1);
    auto record = std::make_shared<AudioDataWAV>(app, handle, 0, options);
    // Every failure once the record exists goes through refuse, which logs and destroys the
    // record, so the handle it took over goes with it.
    auto refuse = [&](const std::string& message) -> std::shared_ptr<AudioDataWAV> {
        log(quoted(id) + " " + message);
        record->destroy();
        return nullptr;
    };

    auto header = Uint8Array::create(12);
    // The read's count is not checked; the two id comparisons below decide instead.
    files.file_read(handle, *header, 12, 1);
    std::string riff = chars_at(*header, 0);
    std::string wave = chars_at(*header, 8);
    if (riff != ID_RIFF) return refuse("has invalid header (id " + quoted(riff) + ", expected RIFF)");
    if (wave != ID_WAVE) return refuse("has invalid header (id " + quoted(wave) + ", expected WAVE)");

    Format format;
    bool data_found = false;
    // Stops once both chunks have been seen, so chunks after them are never read; their order in
    // the file does not matter.
    for (int32_t k = 0; k < chunk_limit && !(format.found && data_found); ++k) {
        Chunk chunk = read_chunk(app, handle, is_stream);
        if (chunk.id == ID_FMT && chunk.data) {
            format.read(*chunk.data);
        } else if (chunk.id == ID_DATA && chunk.offset >= 0) {
            data_found = true;
            // A data chunk cut short by the file's end plays what is there.
            int64_t held = chunk.data ? chunk.data->length
                                      : std::min(chunk.data_length, held_after(files, handle, chunk.offset));
            record->samples = chunk.data;
            // Both branches are bounded by an int32_t value, the view's length or the file's size,
            // so the cast cannot overflow.
            record->length = static_cast<int32_t>(held);
            record->data_offset = chunk.offset;
        }
        // An incomplete chunk, from a cut header or a failed seek, ends the walk and keeps
        // whatever was found before it.
        if (!chunk.complete) break;
    }
    // Only the format is checked here; a file with no data chunk still gives a record.
    if (!format.playable()) return refuse("has unsupported " + format.text() + ", expected 16-bit PCM");
    if (format.found) {
        record->channels = static_cast<int32_t>(format.channels);
        record->rate = static_cast<int32_t>(format.rate);
        record->channel_mask = format.channel_mask;
    }
    return record;
}

}  // namespace loom::core::native::audio
