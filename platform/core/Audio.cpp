/*
 * Classifies a sound path by its file extension, looking only at the last path component.
 */
#include "platform/core/Audio.h"

namespace loom::core {

types::AudioFormatType Audio::audio_format_from_path(std::string_view path) {
    using types::AudioFormatType;
    size_t slash = path.find_last_of("/\\");
    // Cutting at the last separator first keeps a dot in a folder name out: "a.b/song" gives the
    // name "song" and so af_unknown.
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") return AudioFormatType::af_unknown;
    size_t dot = name.rfind('.');
    std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (extension == "wav") return AudioFormatType::af_wav;
    if (extension == "ogg") return AudioFormatType::af_ogg;
    if (extension == "pcm") return AudioFormatType::af_pcm;
    return AudioFormatType::af_unknown;
}

}  // namespace loom::core
