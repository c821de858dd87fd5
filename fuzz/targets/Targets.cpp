/*
 * Names every fuzz entry point in one static table, each under the name used for its input folder
 * and executable.
 */
#include "fuzz/targets/Targets.h"

namespace cellarnix::fuzz {

// A function-local static array of 16 entries, so the returned span points at storage that lasts
// for the whole program.
std::span<const Target> targets() {
    static const Target all[] = {
        {"font_descriptor", fuzz_font_descriptor},
        {"image_bytes", fuzz_image_bytes},
        {"json_asset", fuzz_json_asset},
        {"config_file", fuzz_config_file},
        {"unitext", fuzz_unitext},
        {"text_wrap", fuzz_text_wrap},
        {"typed_arrays", fuzz_typed_arrays},
        {"paths_patterns", fuzz_paths_patterns},
        {"string_slot", fuzz_string_slot},
        {"parcel_description", fuzz_parcel_description},
        {"wav_bytes", fuzz_wav_bytes},
        {"ogg_bytes", fuzz_ogg_bytes},
        {"ogg_pages", fuzz_ogg_pages},
        {"pcm_dispatch", fuzz_pcm_dispatch},
        {"object_graph", fuzz_object_graph},
        {"visual_graph", fuzz_visual_graph},
    };
    return all;
}

}  // namespace cellarnix::fuzz
