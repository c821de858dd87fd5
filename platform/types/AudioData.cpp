/*
 * Base record for decoded or streamed sound. The constructor merges options and field defaults
 * both ways, destroy releases the shared samples once, and the base seek and portion read nothing;
 * derived readers report reads with settle.
 */
#include "platform/types/AudioData.h"

#include "platform/buffers/ArrayBufferView.h"
#include "platform/text/Record.h"

namespace loom::types {

namespace {

// Takes the option when given, else writes the field's value into it.
template <class T, class F>
void take(std::optional<T>& option, F& field) {
    // E.g. an absent rate becomes 44100 in the options and the field keeps it; a given 22050
    // becomes the field's value.
    if (!option) option = T(field);
    field = *option;
}

}  // namespace

AudioData::AudioData(Loom* app, AudioDataOptions& options) : app(app) {
    // id and format are optionals, so they are copied whole rather than through take; *id reads
    // the member default "AudioData".
    if (!options.id) options.id = *id;
    id = options.id;
    take(options.rate, rate);
    take(options.length, length);
    if (!options.format) options.format = *format;
    format = options.format;
    take(options.channels, channels);
    take(options.is_stream, is_stream);
    take(options.samples, samples);
}

void AudioData::destroy() {
    if (destroyed) return;
    destroyed = true;
    id.reset();
    // Resetting the view's buffer before dropping the pointer empties it for every other holder of
    // that same view.
    if (samples) samples->buffer.reset();
    samples.reset();
}

bool AudioData::seek(int32_t) {
    // The base record has no reader, so it never moves, and portion returns into_result as it was
    // given.
    return false;
}

AudioData::Result& AudioData::portion(View&, int32_t, int32_t, Result& into_result) {
    return into_result;
}

std::string AudioData::toString() const {
    // The id goes in raw, so an absent id prints bare null, while format goes through the optional
    // overload of to_string.
    return text::Record("AudioData")
        .raw("id", id.value_or("null"))
        .integer("rate", rate)
        .integer("length", length)
        .integer("channels", channels)
        .text("format", to_string(format))
        .boolean("is_stream", is_stream)
        .str();
}

int32_t AudioData::frame_bytes() const {
    // E.g. two channels give 4 bytes; a channel count of 0 or below is treated as one channel,
    // giving 2.
    return channels > 0 ? channels * 2 : 2;
}

AudioData::Result& AudioData::settle(Result& result, int32_t bytes, bool ended) {
    // A shorter result grows to two entries; entries beyond the first two are left unchanged.
    if (result.size() < 2) result.resize(2);
    result[0] = bytes;
    result[1] = ended ? 1 : 0;
    return result;
}

}  // namespace loom::types
