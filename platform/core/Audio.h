#pragma once

#include <string_view>

#include "platform/modules/interfaces/Audio.h"

namespace loom::core {

// The module that plays nothing and answers every query neutrally. The
// program never creates it (the audio system is built on the OpenAL module);
// it also carries the one rule that tells a sound's format from its path.
class Audio : public modules::interfaces::Audio {
public:
    explicit Audio(Loom* app) { this->app = app; }

    // The extension after the last "." of the path's last component ("/" or
    // "\"), compared exactly: "wav", "ogg" and "pcm"; anything else is
    // af_unknown.
    static types::AudioFormatType audio_format_from_path(std::string_view path);

    void onevent(const types::SystemEvent&) override {}
    void shutdown() override {}
    void suspend() override {}
    void resume() override {}
    std::shared_ptr<api::Promise> data_from_load(const std::optional<std::string>&, bool,
                                                 std::optional<types::AudioFormatType>) override {
        return nullptr;
    }
    std::shared_ptr<api::Promise> data_from_bytes(const std::optional<std::string>&,
                                                  const std::shared_ptr<View>&,
                                                  std::optional<types::AudioFormatType>) override {
        return nullptr;
    }
    Handle play(const Source&, double, bool) override { return std::nullopt; }
    Handle loop(const Source&, double, bool) override { return std::nullopt; }
    void pause(Handle) override {}
    void unpause(Handle) override {}
    void stop(Handle) override {}
    void volume(Handle, double) override {}
    void pan(Handle, double) override {}
    void pitch(Handle, double) override {}
    void position(Handle, double) override {}
    double volume_of(Handle) override { return 0.0; }
    double pan_of(Handle) override { return 0.0; }
    double pitch_of(Handle) override { return 0.0; }
    double position_of(Handle) override { return 0.0; }
    types::AudioState state_of(Handle) override { return types::AudioState::as_invalid; }
    bool loop_of(Handle) override { return false; }
    std::shared_ptr<systems::audio::AudioInstance> instance_of(Handle) override { return nullptr; }
};

}  // namespace loom::core
