#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Fuzz entry points. Each takes one input and returns 0; a fault shows as a sanitizer report,
// an escaping exception or a failed check (which aborts). The clang build wraps each one in a
// libFuzzer executable of its own (fuzz/LibFuzzerMain.cpp); the test suite replays the
// committed inputs under fuzz/corpus/<name>/ and fuzz/crashes/<name>/ through the same calls.
namespace cellarnix::fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

// A font descriptor as text; a descriptor that parses is also measured and wrapped.
int fuzz_font_descriptor(const uint8_t* data, size_t size);
// Image file bytes decoded through the asset system.
int fuzz_image_bytes(const uint8_t* data, size_t size);
// A JSON asset's file, read through the IO system's data flow.
int fuzz_json_asset(const uint8_t* data, size_t size);
// The user configuration file read at start-up.
int fuzz_config_file(const uint8_t* data, size_t size);
// A coded sequence of UTF-8 text operations on a text.
int fuzz_unitext(const uint8_t* data, size_t size);
// Text through both column wrappers and the bitmap font's measuring and wrapping.
int fuzz_text_wrap(const uint8_t* data, size_t size);
// A coded sequence of typed array and DataView operations.
int fuzz_typed_arrays(const uint8_t* data, size_t size);
// Path joining and normalising, path checks and patterns.
int fuzz_paths_patterns(const uint8_t* data, size_t size);
// A string slot's file: Base64 of a value text (and the bytes as a value text themselves).
int fuzz_string_slot(const uint8_t* data, size_t size);
// A parcel description as JSON text.
int fuzz_parcel_description(const uint8_t* data, size_t size);
// WAV file bytes, read whole and as a stream.
int fuzz_wav_bytes(const uint8_t* data, size_t size);
// Ogg Vorbis bytes, decoded whole and as a stream.
int fuzz_ogg_bytes(const uint8_t* data, size_t size);
// Ogg Vorbis bytes as fuzz_ogg_bytes takes them, after every whole page's checksum is set
// right, so that changes reach the decoder's headers and audio.
int fuzz_ogg_pages(const uint8_t* data, size_t size);
// Bytes through the decoder dispatch: raw PCM by the id's extension, or the format of the
// first byte.
int fuzz_pcm_dispatch(const uint8_t* data, size_t size);
// A script of actions on a headless engine's object graph (scenes, entities, components, event
// buses, timers, tweens, the resource cache and parcels), stepped frame by frame; every hook and
// listener the harness installs takes its next action from the script too, up to a bounded
// depth. After each frame the world is checked against the harness's own record: update once a
// frame, init before reset before update, nothing after ondestroy, no destroyed entity left in
// a scene or a parent, and the scenes' and the cache's counts.
int fuzz_object_graph(const uint8_t* data, size_t size);

// A script of actions on visuals, geometry, cameras and batchers on a live renderer, whose
// listeners act too; the GL context is opened once per process, on the display in DISPLAY.
int fuzz_visual_graph(const uint8_t* data, size_t size);

struct Target {
    // Also the folder of its inputs and, after "fuzz_", its executable's name.
    const char* name;
    Entry run;
};

std::span<const Target> targets();

}  // namespace cellarnix::fuzz
