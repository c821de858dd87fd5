#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/modules/openal/Audio.h"
#include "platform/systems/audio/Audio.h"
#include "platform/systems/audio/AudioSource.h"
#include "platform/types/AudioData.h"
#include "tests/platform/audio/Mixer.h"
#include "tests/support/Sound.h"
#include "tests/support/TemporaryFolder.h"

extern char** environ;

// OpenAL takes its back end once per process, so the tone is played by a child run of this
// same test with OpenAL Soft's wave-file back end, and the parent reads the file it wrote.
namespace {

const char* const test_name = "WaveOutput.AToneFromAWaveFileBackEndIsInItsOutput";
const char* const child_marker = "CELLARNIX_WAVE_CHILD";

// Plays a fifth of a second of a 440 Hz tone to its end; true when it ended.
bool play_tone() {
    loom::App host;
    auto core = loom::Loom::create(&host);
    core->audio = std::make_shared<loom::systems::audio::Audio>(core.get());
    auto& audio = *core->audio;
    if (!audio.active) return false;
    loom::types::SystemEvent event;
    event.type = loom::types::SystemEventType::se_ready;
    audio.onevent(event);

    auto bytes = cellarnix::test::bytes_of(cellarnix::test::tone(8820));
    auto samples = loom::api::buffers::Uint8Array::create(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), samples->data());
    auto source = std::make_shared<loom::systems::audio::AudioSource>(
        core.get(), std::make_shared<loom::types::AudioData>(
                        core.get(), loom::types::AudioDataOptions{.length = samples->length,
                                                                  .samples = samples}));
    // A tenth of a second of output before the tone and after it, so the tone stands in the
    // file between quiet parts however the mixing thread and this one are scheduled.
    cellarnix::test::mix_for(0.1);
    auto handle = audio.play(source);
    event.type = loom::types::SystemEventType::se_tick;
    bool ended = cellarnix::test::mix_until([&] { return !audio.module->instance_of(handle); }, 5,
                                            [&] { audio.onevent(event); });
    cellarnix::test::mix_for(0.1);
    source->destroy();
    audio.shutdown();
    return ended;
}

// Runs this test again in a child with `env` added; its exit status, or -1 past the deadline.
// The child takes no sharding from a sharded parent run: its one test would fall in one shard
// only, and in any other the child would run nothing and pass.
int run_child(const std::vector<std::string>& env) {
    std::vector<std::string> all;
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        if (text.rfind("ALSOFT_", 0) != 0 && text.rfind("GTEST_", 0) != 0) all.push_back(text);
    }
    all.insert(all.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& text : all) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + test_name;
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The left channel of the 16-bit stereo samples after the file's "data" chunk header.
std::vector<int16_t> left_channel(const std::vector<uint8_t>& file) {
    std::vector<int16_t> left;
    for (size_t at = 12; at + 8 <= file.size();) {
        uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 |
                        static_cast<uint32_t>(file[at + 7]) << 24;
        if (std::memcmp(&file[at], "data", 4) == 0) {
            size_t end = std::min(file.size(), at + 8 + size);
            for (size_t k = at + 8; k + 4 <= end; k += 4) {
                left.push_back(static_cast<int16_t>(file[k] | file[k + 1] << 8));
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return left;
}

TEST(WaveOutput, AToneFromAWaveFileBackEndIsInItsOutput) {
    if (std::getenv(child_marker)) {
        EXPECT_TRUE(play_tone());
        return;
    }
    cellarnix::test::TemporaryFolder folder;
    std::string output = (folder.path() / "out.wav").string();
    std::string conf = (folder.path() / "alsoft.conf").string();
    std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                           "frequency = 44100\n[wave]\nfile = "
                        << output << "\n";
    ASSERT_EQ(run_child({"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + conf,
                         std::string(child_marker) + "=1"}),
              0);

    std::ifstream in(output, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> left = left_channel(file);
    ASSERT_GT(left.size(), 44100u / 4);
    // The loud stretch is the tone: a fifth of a second of it, crossing zero 880 times a second.
    size_t first = left.size(), last = 0;
    for (size_t k = 0; k < left.size(); ++k) {
        if (std::abs(left[k]) < 2000) continue;
        first = std::min(first, k);
        last = k;
    }
    ASSERT_LT(first, last);
    double seconds = static_cast<double>(last - first) / 44100;
    EXPECT_NEAR(seconds, 0.2, 0.01);
    EXPECT_GT(first, 44100u / 50);  // quiet before it
    int crossings = 0;
    for (size_t k = first + 1; k <= last; ++k) {
        if ((left[k - 1] < 0) != (left[k] < 0)) ++crossings;
    }
    EXPECT_NEAR(crossings / seconds / 2, 440, 15);
}

}  // namespace
