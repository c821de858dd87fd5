// Writes the seed inputs of the audio fuzz targets from generated tones:
//   g++ -std=c++20 -I. tools/make_audio_seeds.cpp -o /tmp/make_audio_seeds \
//       $(pkg-config --libs vorbisenc vorbisfile vorbis ogg) && /tmp/make_audio_seeds fuzz/corpus
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/Sound.h"

namespace {

using namespace cellarnix::test;

// std::ofstream does not create folders, so each subfolder of the corpus must already exist.
void save(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Puts the choice byte first, so with_choice(6, mono) is 6 followed by the 128 mono bytes.
Bytes with_choice(uint8_t choice, Bytes bytes) {
    bytes.insert(bytes.begin(), choice);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_audio_seeds CORPUS_FOLDER\n");
        return 2;
    }
    std::string corpus = argv[1];
    // 64 mono frames make 128 bytes; 48 stereo frames make 96 samples, or 192 bytes.
    Bytes mono = bytes_of(tone(64));
    Bytes stereo = bytes_of(tone(48, 2, 22050));
    Bytes wav = wav_file(mono);
    // The 5-byte LIST chunk is odd, so put_chunk adds a pad byte after it.
    Bytes listed = wav_file(stereo, {.channels = 2, .rate = 22050,
                                     .between = {{"LIST", Bytes{'I', 'N', 'F', 'O', 'x'}}}});
    Bytes cut = wav;
    // The file is 12 + 24 + 136 = 172 bytes; cut to 163, its data chunk still declares 128 bytes
    // but only 119 remain.
    cut.resize(cut.size() - 9);
    save(corpus + "/wav_bytes/mono.wav", wav);
    save(corpus + "/wav_bytes/stereo-list.wav", listed);
    save(corpus + "/wav_bytes/truncated.wav", cut);
    // 32 one-byte samples: with 8 bits, block is 1 and the byte rate equals the rate.
    save(corpus + "/wav_bytes/eight-bit.wav", wav_file(Bytes(32, 128), {.bits = 8}));
    save(corpus + "/wav_bytes/extensible.wav", wav_file(mono, {.tag = 0xFFFE}));

    // Quality 0.0 and low rates keep the seeds small.
    Bytes ogg_mono = ogg_file(tone(300, 1, 8000), 1, 8000, 0.0f);
    Bytes ogg_stereo = ogg_file(tone(200, 2, 11025), 2, 11025, 0.0f);
    save(corpus + "/ogg_bytes/mono.ogg", ogg_mono);
    save(corpus + "/ogg_bytes/stereo.ogg", ogg_stereo);

    save(corpus + "/pcm_dispatch/raw-by-id", with_choice(6, mono));
    save(corpus + "/pcm_dispatch/raw-given", with_choice(4, stereo));
    save(corpus + "/pcm_dispatch/wav-given", with_choice(3, wav));
    save(corpus + "/pcm_dispatch/ogg-given", with_choice(2, ogg_mono));
    save(corpus + "/pcm_dispatch/custom", with_choice(1, mono));
    return 0;
}
