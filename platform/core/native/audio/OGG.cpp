#include "platform/core/native/audio/OGG.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/api/Debug.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/ogg/Helper.h"

namespace loom::core::native::audio {

namespace {

// Bytes asked of the decoder per call, or one sample frame where a frame is larger: the
// decoder decodes nothing into less than a frame.
constexpr int32_t read_size = 128;
// Holes in a row after which a damaged stream counts as ended.
constexpr int32_t hole_limit = 64;

// Vorbis orders 3 to 8 channels otherwise than WAV files and OpenAL's formats do (front left,
// right, centre, low frequency, rear, side): for each channel delivered, the decoded channel it
// takes. Other counts keep the decoder's order.
std::span<const int> wav_order(int32_t channels) {
    static constexpr int three[]{0, 2, 1};
    static constexpr int five[]{0, 2, 1, 3, 4};
    static constexpr int six[]{0, 2, 1, 5, 3, 4};
    static constexpr int seven[]{0, 2, 1, 6, 5, 3, 4};
    static constexpr int eight[]{0, 2, 1, 7, 5, 6, 3, 4};
    switch (channels) {
        case 3: return three;
        case 5: return five;
        case 6: return six;
        case 7: return seven;
        case 8: return eight;
        default: return {};
    }
}

// Puts whole frames of decoded 16-bit samples in WAV order.
void to_wav_order(uint8_t* bytes, int32_t count, int32_t channels) {
    std::span<const int> order = wav_order(channels);
    if (order.empty()) return;
    const size_t frame = static_cast<size_t>(channels) * 2;
    std::array<uint8_t, 16> decoded{};
    for (size_t at = 0; at + frame <= static_cast<size_t>(count); at += frame) {
        std::memcpy(decoded.data(), bytes + at, frame);
        for (size_t k = 0; k < order.size(); ++k) {
            std::memcpy(bytes + at + 2 * k, decoded.data() + 2 * order[k], 2);
        }
    }
}

OggVorbis_File* decoder(void* file) {
    return static_cast<OggVorbis_File*>(file);
}

void fail_line(const std::string& message) {
    api::Debug::log("AudioDataOGG", "audiodataogg", "/ loom / " + message);
}

AudioDataOGG& record_of(void* userdata) {
    return *static_cast<AudioDataOGG*>(userdata);
}

int32_t ilog(uint32_t value) {
    int32_t bits = 0;
    for (; value; value >>= 1) ++bits;
    return bits;
}

// The largest r with r^dim <= entries.
int64_t lookup1_values(int64_t entries, int64_t dim) {
    int64_t r = static_cast<int64_t>(std::floor(std::pow(static_cast<double>(entries), 1.0 / dim)));
    auto fits = [&](int64_t base) {
        int64_t power = 1;
        for (int64_t k = 0; k < dim; ++k) {
            power *= base;
            if (power > entries) return false;
        }
        return true;
    };
    while (r > 0 && !fits(r)) --r;
    while (fits(r + 1)) ++r;
    return r;
}

const std::string no_dimensions = "ogg file has a codebook without dimensions!?";
const std::string code_does_not_fit = "ogg file has a codebook the decoder cannot build!?";
const std::string unusable_setup = "ogg file has a setup header the decoder cannot use!?";

// Why the decoder must not be given a setup header's codebooks, or nothing. Decoding divides
// by a codebook's dimensions: a codebook of none is refused, and so is one whose code lengths
// make no complete prefix code, which the decoder cannot build: it opens the stream all the
// same and decodes with empty codebooks, of no dimensions, in their place.
std::optional<std::string> codebook_fault(const ogg_packet& setup) {
    oggpack_buffer bits;
    oggpack_readinit(&bits, setup.packet, static_cast<int>(setup.bytes));
    if (oggpack_read(&bits, 8) != 5) return unusable_setup;
    for (int k = 0; k < 6; ++k) oggpack_read(&bits, 8);
    long books = oggpack_read(&bits, 8) + 1;
    for (long book = 0; book < books; ++book) {
        if (oggpack_read(&bits, 24) != 0x564342) return unusable_setup;
        long dim = oggpack_read(&bits, 16);
        long entries = oggpack_read(&bits, 24);
        if (dim < 1) return no_dimensions;
        if (entries < 0) return unusable_setup;
        // Each used entry of length n takes 2^(32 - n) of the 2^32 codes of 32 bits.
        uint64_t taken = 0;
        long used = 0;
        if (oggpack_read(&bits, 1)) {
            long length = oggpack_read(&bits, 5) + 1;
            for (long entry = 0; entry < entries; ++length) {
                long count = oggpack_read(&bits, ilog(static_cast<uint32_t>(entries - entry)));
                if (count < 0 || length > 32 || count > entries - entry) return unusable_setup;
                taken += static_cast<uint64_t>(count) << (32 - length);
                used += count;
                entry += count;
            }
        } else {
            bool sparse = oggpack_read(&bits, 1) == 1;
            for (long entry = 0; entry < entries; ++entry) {
                long present = sparse ? oggpack_read(&bits, 1) : 1;
                if (present < 0) return unusable_setup;
                if (present == 0) continue;
                long length = oggpack_read(&bits, 5) + 1;
                if (length < 1) return unusable_setup;
                taken += uint64_t{1} << (32 - length);
                ++used;
            }
        }
        // A single entry needs no code at all.
        if (used > 1 && taken != uint64_t{1} << 32) return code_does_not_fit;
        long map = oggpack_read(&bits, 4);
        if (map == 1 || map == 2) {
            oggpack_read(&bits, 32);
            oggpack_read(&bits, 32);
            int64_t quant_bits = oggpack_read(&bits, 4) + 1;
            oggpack_read(&bits, 1);
            int64_t values = map == 1 ? lookup1_values(entries, dim) : int64_t{entries} * dim;
            int64_t skip = quant_bits * values;
            if (skip > static_cast<int64_t>(setup.bytes) * 8) return unusable_setup;
            for (; skip > 0; skip -= std::min<int64_t>(skip, 24)) {
                if (oggpack_read(&bits, static_cast<int>(std::min<int64_t>(skip, 24))) < 0) {
                    return unusable_setup;
                }
            }
        } else if (map != 0) {
            return unusable_setup;
        }
    }
    return std::nullopt;
}

// Why the decoder must not be given these three header packets, or nothing: the codebooks'
// own fault, or the decoder's setup for them failing (which it does not report when it
// decodes, and then decodes with parts it never built).
std::optional<std::string> header_fault(const std::vector<ogg_packet>& headers) {
    if (auto fault = codebook_fault(headers[2])) return fault;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    bool read = true;
    for (ogg_packet packet : headers) {
        read = read && vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
    }
    bool usable = false;
    if (read) {
        vorbis_dsp_state dsp;
        usable = vorbis_synthesis_init(&dsp, &info) == 0;
        if (usable) vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (!usable) return unusable_setup;
    return std::nullopt;
}

// Reads again the three header packets of the logical stream `serial`, from the link that
// starts at byte `start`, and checks them. Pages of other streams (a skeleton, a video stream)
// are passed over. The headers are read however far they reach (a comment may hold a picture
// of megabytes); only the file's end stops the reading. A link that cannot be read again is
// not checked, and so is refused, saying why; the stream's position is left where it was.
std::optional<std::string> setup_fault(AudioDataOGG& record, int link, int64_t start, long serial) {
    io::IO& files = files_of(record.app);
    int32_t at = files.file_tell(record.handle);
    if (at < 0 || start < 0 || start > std::numeric_limits<int32_t>::max() ||
        files.file_seek(record.handle, static_cast<int32_t>(start), 0) != start) {
        return "ogg file cannot be read again at link " + std::to_string(link) + "!? / from byte " +
               std::to_string(start);
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));
    std::vector<ogg_packet> headers;
    std::array<std::vector<unsigned char>, 3> header_bytes;
    auto chunk = api::buffers::Uint8Array::create(1 << 16);
    while (headers.size() < 3) {
        ogg_page page;
        // -1: bytes before a page were skipped, and a page may still follow.
        for (int out; headers.size() < 3 && (out = ogg_sync_pageout(&sync, &page)) != 0;) {
            if (out < 0 || ogg_page_serialno(&page) != static_cast<int>(serial)) continue;
            if (ogg_stream_pagein(&stream, &page) != 0) continue;
            ogg_packet packet;
            // A packet's bytes stay the stream's until its next page comes in.
            while (headers.size() < 3 && ogg_stream_packetout(&stream, &packet) == 1) {
                headers.push_back(packet);
                auto& kept = header_bytes[headers.size() - 1];
                kept.assign(packet.packet, packet.packet + packet.bytes);
                headers.back().packet = kept.data();
            }
        }
        if (headers.size() >= 3) break;
        int32_t read = files.file_read(record.handle, *chunk, 1, chunk->length);
        if (read <= 0) break;
        char* into = ogg_sync_buffer(&sync, read);
        std::memcpy(into, chunk->data(), static_cast<size_t>(read));
        ogg_sync_wrote(&sync, read);
    }
    std::optional<std::string> fault =
        headers.size() == 3 ? header_fault(headers)
                            : "ogg file ends before the headers of link " + std::to_string(link) +
                                  "!? / headers: " + std::to_string(headers.size()) + " of 3";
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    files.file_seek(record.handle, at, 0);
    return fault;
}

// The first link whose Vorbis headers the decoder must not be given, or nothing. The decoder
// sets each link up only as decoding reaches it, so every link is checked before anything is
// decoded.
std::optional<std::string> links_setup_fault(AudioDataOGG& record) {
    OggVorbis_File* file = decoder(record.oggfile);
    for (int link = 0; link < ov_streams(file); ++link) {
        if (auto fault =
                setup_fault(record, link, file->offsets[link], ov_serialnumber(file, link))) {
            return fault;
        }
    }
    return std::nullopt;
}

// The first link whose channels or rate differ from the first link's, told, or nothing:
// a record has one channel count and one rate.
std::optional<std::string> links_differ(OggVorbis_File* file) {
    auto shape = [](const vorbis_info* info) {
        return std::to_string(info->channels) + " channels " + std::to_string(info->rate) + " Hz";
    };
    const vorbis_info* first = ov_info(file, 0);
    for (int link = 1; link < ov_streams(file); ++link) {
        const vorbis_info* info = ov_info(file, link);
        if (info && info->channels == first->channels && info->rate == first->rate) continue;
        return "ogg file has links that differ!? / link " + std::to_string(link) + ": " +
               (info ? shape(info) : std::string("none")) + ", link 0: " + shape(first);
    }
    return std::nullopt;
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
    int32_t ask = std::max(read_size, frame_bytes());
    while (delivered < wanted) {
        int32_t read = ogg::Helper::ov_read(oggfile, into, delivered,
                                            std::min(ask, wanted - delivered), false, 2, true);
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
        to_wav_order(into.data() + delivered, read, channels);
        delivered += read;
    }
    position += delivered;
    // The call in which the data runs out completes; data ending exactly at the call's end
    // is found complete by the next call.
    if (delivered == remaining && remaining < length) complete = true;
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
    vorbis_info* info = ov_info(file, 0);
    ogg_int64_t total = ov_pcm_total(file, -1);
    if (!info || info->channels <= 0 || info->rate <= 0 || total < 0) {
        return refuse("ogg file has no length!? / result:" + std::to_string(total) +
                      " code: " + code(static_cast<int32_t>(std::max<ogg_int64_t>(total, -1000))));
    }
    if (auto differ = links_differ(file)) return refuse(*differ);
    // A long file is refused, never wrapped: the total is compared before it is multiplied,
    // since a stream may claim nearly any sample count.
    int64_t frame = int64_t{info->channels} * 2;
    if (total > std::numeric_limits<int32_t>::max() / frame ||
        info->rate > std::numeric_limits<int32_t>::max()) {
        return refuse("ogg file too long!? / samples:" + std::to_string(total) +
                      " channels: " + std::to_string(info->channels));
    }
    // Before anything is decoded.
    if (auto fault = links_setup_fault(*record)) return refuse(*fault);
    int64_t length = static_cast<int64_t>(total) * frame;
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
