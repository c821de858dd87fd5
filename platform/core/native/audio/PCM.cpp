/*
 * Loads headerless sample data and serves it in portions from its file. from_file either reads the
 * whole file into a byte array now or, for a stream, keeps only the open handle. from_bytes wraps
 * a view the caller already holds and has no handle. Both factories build their options through
 * pcm_options, then give the handle to AudioDataPCM, which owns it from then on. portion seeks
 * when given a start, reckons the bytes left from the file position and the recorded length, reads
 * them, and reports whether the sound has ended.
 */
#include "platform/core/native/audio/PCM.h"

#include <algorithm>

#include "platform/api/Debug.h"
#include "platform/buffers/Uint8Array.h"

namespace loom::core::native::audio {

namespace {

// Passes 44100 and 1 to reader_options for every PCM record, since the data carries no header to
// say otherwise.
types::AudioDataOptions pcm_options(const std::string& id, bool is_stream,
                                    std::shared_ptr<api::buffers::ArrayBufferView> samples,
                                    int32_t length) {
    return reader_options(id, is_stream, types::AudioFormatType::af_pcm, 44100, 1,
                          std::move(samples), length);
}

void trace(const std::string& message) {
    api::Debug::log("AudioDataPCM", "audiodatapcm", "pcm / " + message);
}

}  // namespace

void AudioDataPCM::destroy() {
    FileAudioData::destroy();
    app = nullptr;
}

// The data starts at file byte 0, so `to` is used as the file position unchanged; it succeeds only
// when file_seek returns exactly `to`.
bool AudioDataPCM::seek(int32_t to) {
    if (!handle || to < 0) return false;
    return files_of(app).file_seek(handle, to, 0) == to;
}

AudioDataPCM::Result& AudioDataPCM::portion(View& into, int32_t start, int32_t length,
                                            Result& into_result) {
    if (!handle) return settle(into_result, 0, true);
    if (start != -1) seek(start);
    io::IO& files = files_of(app);
    int32_t at = files.file_tell(handle);
    // Bytes left are the recorded length minus the position, because no header comes before the
    // data; an untold position counts the whole length as left. E.g. length 1000, position 600,
    // asked for 500: fit is given 400 bytes left.
    Fit part = fit(at < 0 ? 0 : static_cast<int64_t>(this->length) - at, length, into);
    if (part.count <= 0) return settle(into_result, 0, true);
    trace("reading " + std::to_string(part.count) + " bytes from " + std::to_string(start));
    int32_t read = files.file_read(handle, into, 1, part.count);
    // A read short of the count means the file ended before the recorded length, so the portion is
    // marked complete.
    bool complete = part.complete || read < part.count;
    trace("total read " + std::to_string(read) + " bytes, complete? " +
          (complete ? "true" : "false"));
    return settle(into_result, read, complete);
}

std::shared_ptr<AudioDataPCM> PCM::from_file(Loom* app, const std::string& path, bool is_stream) {
    io::IO& files = files_of(app);
    FileHandle handle = files.file_handle(path, "rb");
    if (!handle) return nullptr;
    int32_t size = files.file_size(handle);
    std::shared_ptr<api::buffers::ArrayBufferView> samples;
    if (size >= 0 && !is_stream) {
        samples = api::buffers::Uint8Array::create(size);
        if (files.file_read(handle, *samples, 1, size) < size) size = -1;
    }
    // Size -1 stands for both an unsized file and a short whole read; either way no record takes
    // the handle, so it is closed here.
    if (size < 0) {
        files.file_close(handle);
        return nullptr;
    }
    auto options = pcm_options(path, is_stream, std::move(samples), size);
    return std::make_shared<AudioDataPCM>(app, handle, options);
}

std::shared_ptr<AudioDataPCM> PCM::from_bytes(
    Loom* app, const std::string& id, const std::shared_ptr<api::buffers::ArrayBufferView>& bytes) {
    // A null view gives length 0.
    auto options = pcm_options(id, false, bytes, bytes ? bytes->length : 0);
    return std::make_shared<AudioDataPCM>(app, nullptr, options);
}

}  // namespace loom::core::native::audio
