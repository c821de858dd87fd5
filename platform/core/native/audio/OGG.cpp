#include "platform/core/native/audio/OGG.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/api/Debug.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/ogg/Helper.h"

namespace loom::core::native::audio {

namespace {

// Bytes asked of the decoder per call.
constexpr int32_t read_size = 4096;
// Holes in a row after which a damaged stream counts as ended.
constexpr int32_t hole_limit = 64;

OggVorbis_File* decoder(void* file) {
    return static_cast<OggVorbis_File*>(file);
}

void fail_line(const std::string& message) {
    api::Debug::log("AudioDataOGG", "audiodataogg", "/ loom / " + message);
}

AudioDataOGG& record_of(void* userdata) {
    return *static_cast<AudioDataOGG*>(userdata);
}

}  // namespace

AudioDataOGG::~AudioDataOGG() {
    // A record dropped without `destroy` still frees its decoder; its file stays the owner's.
    if (!oggfile) return;
    if (opened) ov_clear(decoder(oggfile));
    delete decoder(oggfile);
    oggfile = nullptr;
    if (binding) ogg::Helper::release(binding);
}

void AudioDataOGG::destroy() {
    FileAudioData::destroy();
    if (!oggfile) return;
    if (opened) ov_clear(decoder(oggfile));
    delete decoder(oggfile);
    oggfile = nullptr;
    opened = false;
    if (binding) ogg::Helper::release(binding);
    binding = 0;
}

bool AudioDataOGG::seek(int32_t to) {
    if (!oggfile || !opened || to < 0) return false;
    if (ov_pcm_seek(decoder(oggfile), to / frame_bytes()) != 0) return false;
    position = to - to % frame_bytes();
    return true;
}

AudioDataOGG::Result& AudioDataOGG::portion(View& into, int32_t start, int32_t length,
                                            Result& into_result) {
    if (!oggfile || !opened) return settle(into_result, 0, true);
    if (start != -1) seek(start);
    int64_t remaining = static_cast<int64_t>(this->length) - position;
    if (remaining <= 0) return settle(into_result, 0, true);
    // Whole sample frames, never past the destination nor the data's length.
    int64_t room = std::min<int64_t>({length, static_cast<int64_t>(into.window().size()), remaining});
    int32_t wanted = static_cast<int32_t>(room - room % frame_bytes());
    int32_t delivered = 0;
    int32_t holes = 0;
    bool complete = false;
    while (delivered < wanted) {
        int32_t read = ogg::Helper::ov_read(oggfile, into, delivered,
                                            std::min(read_size, wanted - delivered), false, 2, true);
        if (read == 0) {
            complete = true;
            break;
        }
        if (read < 0) {
            // A hole is a gap in the data, and decoding goes on after it.
            if (read == OV_HOLE && ++holes < hole_limit) continue;
            complete = true;
            break;
        }
        holes = 0;
        delivered += read;
    }
    position += delivered;
    return settle(into_result, delivered, complete);
}

std::shared_ptr<AudioDataOGG> OGG::from_file(Loom* app, const std::string& path,
                                             bool is_stream) {
    return from_file_handle(app, files_of(app).file_handle(path, "rb"), path, is_stream);
}

std::shared_ptr<AudioDataOGG> OGG::from_bytes(
    Loom* app, const std::string& id, const std::shared_ptr<api::buffers::ArrayBufferView>& bytes) {
    return from_file_handle(app, open_bytes(app, bytes), id, false, bytes);
}

std::shared_ptr<AudioDataOGG> OGG::from_file_handle(
    Loom* app, FileHandle handle, const std::string& id, bool is_stream,
    std::shared_ptr<api::buffers::ArrayBufferView> memory) {
    if (!handle) return nullptr;
    auto options = reader_options(id, is_stream, types::AudioFormatType::af_ogg, 0, 0);
    auto record = std::make_shared<AudioDataOGG>(app, handle, new OggVorbis_File{}, options);
    record->memory = std::move(memory);
    auto refuse = [&](const std::string& message) -> std::shared_ptr<AudioDataOGG> {
        fail_line(message);
        record->destroy();
        return nullptr;
    };

    ogg::Callbacks callbacks{
        .read_fn = [](void* user, int32_t size, int32_t count,
                      api::buffers::ArrayBufferView& into) {
            return ogg_read(record_of(user), size, count, into);
        },
        .seek_fn = [](void* user, int64_t offset,
                      int32_t whence) { return ogg_seek(record_of(user), offset, whence); },
        .close_fn = nullptr,
        .tell_fn = [](void* user) { return ogg_tell(record_of(user)); }};
    int32_t result = ogg::Helper::ov_open_callbacks(record.get(), record->oggfile, nullptr, 0,
                                                    std::move(callbacks), &record->binding);
    if (result < 0) {
        return refuse("ogg file failed to open!? / result:" + std::to_string(result) +
                      " code: " + code(result));
    }
    record->opened = true;

    OggVorbis_File* file = decoder(record->oggfile);
    vorbis_info* info = ov_info(file, -1);
    ogg_int64_t total = ov_pcm_total(file, -1);
    if (!info || info->channels <= 0 || info->rate <= 0 || total < 0) {
        return refuse("ogg file has no length!? / result:" + std::to_string(total) +
                      " code: " + code(static_cast<int32_t>(std::max<ogg_int64_t>(total, -1000))));
    }
    // In 64 bits: a long stereo file is refused, never wrapped.
    int64_t length = static_cast<int64_t>(total) * info->channels * 2;
    if (length > std::numeric_limits<int32_t>::max() ||
        info->rate > std::numeric_limits<int32_t>::max()) {
        return refuse("ogg file too long!? / samples:" + std::to_string(total) +
                      " channels: " + std::to_string(info->channels));
    }
    record->channels = info->channels;
    record->rate = static_cast<int32_t>(info->rate);
    record->length = static_cast<int32_t>(length);
    record->seek(0);

    if (!record->is_stream) {
        // Decoded in pieces up to the stated length: a stream that claims more than it holds
        // costs only what it holds, and the record keeps what was decoded.
        std::vector<uint8_t> decoded;
        auto piece = api::buffers::Uint8Array::create(std::min<int32_t>(record->length, 1 << 16));
        types::AudioData::Result result_of_read;
        while (static_cast<int64_t>(decoded.size()) < length && piece->length > 0) {
            int32_t wanted = static_cast<int32_t>(
                std::min<int64_t>(piece->length, length - static_cast<int64_t>(decoded.size())));
            record->portion(*piece, -1, wanted, result_of_read);
            decoded.insert(decoded.end(), piece->data(), piece->data() + result_of_read[0]);
            if (result_of_read[1] == 1 || result_of_read[0] == 0) break;
        }
        auto samples = api::buffers::Uint8Array::create(static_cast<int32_t>(decoded.size()));
        if (!decoded.empty()) std::memcpy(samples->data(), decoded.data(), decoded.size());
        record->samples = samples;
        record->length = samples->length;
    }
    return record;
}

std::string OGG::code(int32_t result) {
    switch (result) {
        case OV_FALSE: return "OV_FALSE";
        case OV_EOF: return "OV_EOF";
        case OV_HOLE: return "OV_HOLE";
        case OV_EREAD: return "OV_EREAD";
        case OV_EFAULT: return "OV_EFAULT";
        case OV_EIMPL: return "OV_EIMPL";
        case OV_EINVAL: return "OV_EINVAL";
        case OV_ENOTVORBIS: return "OV_ENOTVORBIS";
        case OV_EBADHEADER: return "OV_EBADHEADER";
        case OV_EVERSION: return "OV_EVERSION";
        case OV_ENOTAUDIO: return "OV_ENOTAUDIO";
        case OV_EBADPACKET: return "OV_EBADPACKET";
        case OV_EBADLINK: return "OV_EBADLINK";
        case OV_ENOSEEK: return "OV_ENOSEEK";
        default: return std::to_string(result);
    }
}

int32_t OGG::ogg_read(AudioDataOGG& record, int32_t size, int32_t count,
                      api::buffers::ArrayBufferView& into) {
    if (!record.handle) return 0;
    int64_t wanted = static_cast<int64_t>(size) * count;
    int64_t n = std::min({wanted, record.bytes_left(),
                          static_cast<int64_t>(into.window().size())});
    if (n <= 0) return 0;
    // The bytes actually read, also when the file gave fewer.
    return files_of(record.app).file_read(record.handle, into, 1, static_cast<int32_t>(n));
}

int32_t OGG::ogg_seek(AudioDataOGG& record, int64_t offset, int32_t whence) {
    if (!record.handle || offset < std::numeric_limits<int32_t>::min() ||
        offset > std::numeric_limits<int32_t>::max()) {
        return -1;
    }
    return files_of(record.app).file_seek(record.handle, static_cast<int32_t>(offset), whence) < 0
               ? -1
               : 0;
}

int64_t OGG::ogg_tell(AudioDataOGG& record) {
    if (!record.handle) return -1;
    return files_of(record.app).file_tell(record.handle);
}

}  // namespace loom::core::native::audio
