/*
 * Builds sound test data from scratch. tone makes interleaved 16-bit sine samples, and bytes_of
 * turns them into little-endian bytes. wav_file wraps those bytes in a RIFF container built with
 * put_u16, put_u32 and put_chunk, taking its format chunk from a WavLayout. ogg_file encodes the
 * same samples into Ogg Vorbis pages with libvorbis, and ogg_reference decodes a stream back from
 * memory through libvorbisfile, so a decoder's output can be compared with the library's.
 */
#pragma once

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// Generated sounds for the audio tests: tones as 16-bit samples, and the same samples in a
// WAV file or an Ogg Vorbis stream made on the spot.
namespace cellarnix::test {

using Samples = std::vector<int16_t>;
using Bytes = std::vector<uint8_t>;

// `frames` sample frames of a sine tone, interleaved; each channel a little higher.
inline Samples tone(int frames, int channels = 1, int rate = 44100, double hz = 440,
                    double amplitude = 12000) {
    Samples samples;
    samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // Channel c runs at hz times (1 + 0.25c), so with the defaults channel 0 is at 440 Hz
            // and channel 1 at 550 Hz. The phase comes from f each time rather than being added
            // up, so rounding does not build up over long tones.
            double at = 2 * M_PI * hz * (1 + 0.25 * c) * f / rate;
            samples.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(at))));
        }
    }
    return samples;
}

inline Bytes bytes_of(const Samples& samples) {
    Bytes bytes(samples.size() * 2);
    for (size_t k = 0; k < samples.size(); ++k) {
        // The cast keeps the two's-complement bits, and the low byte goes first, so 12000 (0x2EE0)
        // is written as E0 2E and -1 as FF FF.
        auto value = static_cast<uint16_t>(samples[k]);
        bytes[2 * k] = static_cast<uint8_t>(value & 0xFF);
        bytes[2 * k + 1] = static_cast<uint8_t>(value >> 8);
    }
    return bytes;
}

// Only the low 16 bits of value are written.
inline void put_u16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Low half first, so 44100 (0x0000AC44) becomes 44 AC 00 00.
inline void put_u32(Bytes& out, uint32_t value) {
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

// The size field counts only the data and not the pad byte, so a 5-byte chunk takes 8 + 5 + 1
// bytes. The id is copied as given.
inline void put_chunk(Bytes& out, const std::string& id, const Bytes& data, bool pad = true) {
    out.insert(out.end(), id.begin(), id.end());
    put_u32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (pad && data.size() % 2 == 1) out.push_back(0);
}

// The defaults describe plain mono 16-bit PCM at 44100 Hz. Each field can be changed on its own to
// make an unusual file, down to the two magic words.
struct WavLayout {
    int channels = 1;
    int rate = 44100;
    int bits = 16;
    int tag = 1;
    // With the extensible tag (0xFFFE): the channel mask of its extension, whose subformat is
    // PCM.
    uint32_t mask = 0;
    // Chunks placed between the format and the data chunks.
    std::vector<std::pair<std::string, Bytes>> between = {};
    std::string riff = "RIFF";
    std::string wave = "WAVE";
};

inline Bytes format_chunk(const WavLayout& layout) {
    Bytes fmt;
    // Bytes per frame: 2 channels of 16 bits give 4, and the byte rate is then 22050 * 4 = 88200
    // for a 22050 Hz file.
    int block = layout.channels * layout.bits / 8;
    put_u16(fmt, static_cast<uint32_t>(layout.tag));
    put_u16(fmt, static_cast<uint32_t>(layout.channels));
    put_u32(fmt, static_cast<uint32_t>(layout.rate));
    put_u32(fmt, static_cast<uint32_t>(layout.rate * block));
    put_u16(fmt, static_cast<uint32_t>(block));
    put_u16(fmt, static_cast<uint32_t>(layout.bits));
    // Only this tag gets the extension; every other tag gives the 16-byte base format.
    if (layout.tag == 0xFFFE) {
        // Extension size, valid bits, mask, and the PCM subformat's GUID.
        put_u16(fmt, 22);
        put_u16(fmt, static_cast<uint32_t>(layout.bits));
        put_u32(fmt, layout.mask);
        const uint8_t pcm[16]{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                              0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), std::begin(pcm), std::end(pcm));
    }
    return fmt;
}

// A RIFF/WAVE file holding `data` as its data chunk.
inline Bytes wav_file(const Bytes& data, const WavLayout& layout = {}) {
    // The body starts with the form type, so the RIFF size written before it counts "WAVE" and
    // every chunk, but not the first 8 bytes. The data chunk always comes last.
    Bytes body(layout.wave.begin(), layout.wave.end());
    put_chunk(body, "fmt ", format_chunk(layout));
    for (const auto& [id, bytes] : layout.between) put_chunk(body, id, bytes);
    put_chunk(body, "data", data);
    Bytes file(layout.riff.begin(), layout.riff.end());
    put_u32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The samples as an Ogg Vorbis stream, encoded at the given quality.
inline Bytes ogg_file(const Samples& samples, int channels, int rate, float quality = 0.4f) {
    Bytes out;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, quality);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "tone");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number, so it does not vary between runs.
    ogg_stream_init(&stream, 7);
    auto write_page = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing here puts the three headers on pages of their own, so the first audio packet starts
    // on a new page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) write_page(page);

    // Whole frames only; a partial frame at the end is ignored.
    size_t frames = samples.size() / static_cast<size_t>(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // At most 1024 frames per pass: 300 mono frames go in as one pass of 300, then one pass
        // with count 0.
        size_t count = std::min<size_t>(1024, frames - done);
        if (count == 0) {
            // Writing zero frames tells the encoder the input has ended, so its last packet is
            // marked as the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t f = 0; f < count; ++f) {
                for (int c = 0; c < channels; ++c) {
                    // Vorbis takes one float buffer per channel, so the interleaved input is split
                    // here and scaled so that -32768 becomes -1.0.
                    buffer[c][f] = samples[(done + f) * static_cast<size_t>(channels) +
                                           static_cast<size_t>(c)] /
                                   32768.0f;
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        // Pages come out only when full, so a pass may write nothing.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // Nothing is written after the page flagged as the end of the stream.
                while (!ended && ogg_stream_pageout(&stream, &page) != 0) {
                    write_page(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // When pageout held the last partial page back, flushing writes it.
        if (count == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0) write_page(page);
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// What libvorbisfile itself decodes from the stream: 16-bit little-endian samples.
inline Bytes ogg_reference(const Bytes& file) {
    struct Memory {
        const Bytes* bytes;
        size_t at = 0;
    } memory{&file};
    // Reads copy up to size*count bytes and return fewer at the end, which libvorbisfile takes as
    // the end of the stream. Seeks are clamped into [0, size] and always report success.
    ov_callbacks callbacks{
        [](void* out, size_t size, size_t count, void* source) -> size_t {
            auto* m = static_cast<Memory*>(source);
            size_t n = std::min(size * count, m->bytes->size() - m->at);
            std::memcpy(out, m->bytes->data() + m->at, n);
            m->at += n;
            return n;
        },
        [](void* source, ogg_int64_t offset, int whence) -> int {
            auto* m = static_cast<Memory*>(source);
            ogg_int64_t base = whence == SEEK_SET ? 0
                               : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                                    : static_cast<ogg_int64_t>(m->bytes->size());
            m->at = static_cast<size_t>(std::clamp<ogg_int64_t>(
                base + offset, 0, static_cast<ogg_int64_t>(m->bytes->size())));
            return 0;
        },
        nullptr,
        [](void* source) -> long { return static_cast<long>(static_cast<Memory*>(source)->at); }};
    OggVorbis_File vf;
    Bytes decoded;
    // A stream that cannot be opened gives an empty result, the same as one that decodes to
    // nothing.
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) < 0) return decoded;
    char piece[4096];
    int bitstream = 0;
    long read;
    // Asks for little-endian (0), 2-byte, signed (1) samples. A return of 0 at the end, or a
    // negative error, stops the loop.
    while ((read = ov_read(&vf, piece, sizeof piece, 0, 2, 1, &bitstream)) > 0) {
        decoded.insert(decoded.end(), piece, piece + read);
    }
    ov_clear(&vf);
    return decoded;
}

}  // namespace cellarnix::test
