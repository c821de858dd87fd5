#include "platform/systems/audio/AudioSource.h"

#include <algorithm>
#include <utility>

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/systems/audio/Audio.h"
#include "platform/text/Number.h"
#include "platform/types/AudioData.h"

namespace loom::systems::audio {

namespace {

Audio* system_of(Loom* app) {
    return app ? app->audio.get() : nullptr;
}

}  // namespace

AudioSource::AudioSource(Loom* app, std::shared_ptr<types::AudioData> data)
    : app(app), data(std::move(data)) {}

std::shared_ptr<AudioInstance> AudioSource::instance(Handle handle) {
    auto made = std::make_shared<AudioInstance>(this, handle);
    instances.push_back(made);
    return made;
}

double AudioSource::bytes_to_seconds(int64_t bytes) const {
    int64_t per_second = static_cast<int64_t>(data->rate) * data->channels * 2;
    return static_cast<double>(bytes) / static_cast<double>(per_second);
}

int32_t AudioSource::seconds_to_bytes(double seconds) const {
    int64_t per_second = static_cast<int64_t>(data->rate) * data->channels * 2;
    return text::to_int32(static_cast<double>(per_second) * seconds);
}

double AudioSource::duration() const {
    return bytes_to_seconds(data->length);
}

void AudioSource::destroy() {
    // A destroy already under way (called again by a handler of the source's end) finishes alone.
    if (!data || destroying_) return;
    destroying_ = true;
    size_t count = instances.size();
    api::Debug::log("AudioSource", "audiosource",
                    "destroy " + data->id.value_or("null") +
                        ", stream=" + (data->is_stream ? "true" : "false") +
                        ", instances=" + std::to_string(count));
    // Keeps this source alive while its end is announced and its instances go.
    auto self = weak_from_this().lock();
    if (Audio* system = system_of(app)) system->emit_source(types::AudioEvent::ae_destroyed_source, this);
    for (size_t k = 0; k < count && !instances.empty(); ++k) {
        std::shared_ptr<AudioInstance> last = instances.back();
        instances.pop_back();
        if (!last->destroyed) last->destroy();
    }
    data->destroy();
    data = nullptr;
    instances.clear();
    app = nullptr;
}

void AudioSource::instance_killed(const AudioInstance* instance) {
    auto at = std::find_if(instances.begin(), instances.end(),
                           [instance](const auto& held) { return held.get() == instance; });
    if (at != instances.end()) instances.erase(at);
}

void AudioInstance::check_live(const char* reason) const {
    api::Debug::assert_that(!destroyed, "destroyed == false", reason);
}

bool AudioInstance::has_ended() {
    check_live("loom / Audio / Instance has_ended queried after being destroyed");
    Audio* system = system_of(source ? source->app : nullptr);
    return system && system->state_of(handle) == types::AudioState::as_stopped;
}

void AudioInstance::destroy() {
    // A destroy already under way (called again by a handler of its event, or by its source's
    // destroy) finishes alone.
    if (destroying_ && !destroyed) return;
    check_live("loom / Audio / Instance being destroyed more than once");
    destroying_ = true;
    // Leaving the source may drop the last holder of this instance, and a handler of the event
    // may drop the last holder of the source.
    auto self = weak_from_this().lock();
    auto held_source = source ? source->weak_from_this().lock() : nullptr;
    if (Audio* system = system_of(source ? source->app : nullptr)) {
        system->emit_handle(types::AudioEvent::ae_destroyed, handle);
    }
    if (source) source->instance_killed(this);
    destroyed = true;
    source = nullptr;
    handle = -1;
}

AudioInstance::Result& AudioInstance::data_get(View& into, int32_t start, int32_t length,
                                               Result& into_result) {
    check_live("loom / Audio / Instance data_get queried after being destroyed");
    return source->data->portion(into, start, length, into_result);
}

bool AudioInstance::data_seek(int32_t to) {
    check_live("loom / Audio / Instance data_seek queried after being destroyed");
    return source->data->seek(to);
}

}  // namespace loom::systems::audio
