// A long session that schedules events and cancels them again, with an engine update (the
// timer service's `process`) every hundred: the resident size stays flat, since cancelled
// timers leave the service with their functions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/Events.h"
#include "engine/Kiln.h"
#include "engine/Timer.h"
#include "render/Services.h"
#include "render/common/Utils.h"

namespace {

// Resident pages of this process, in KiB; 0 when the system does not say.
double resident_kib() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<double>(resident) * 4096 / 1024 : 0;
}

constexpr int per_update = 100;
// Growth past this over the whole run counts as not flat.
constexpr double allowed_growth_kib = 2048;

void BM_ScheduleAndUnschedule(benchmark::State& state) {
    pigment::Services::utils = std::make_shared<kiln::utils::Utils>();
    kiln::Kiln::timer = std::make_shared<kiln::Timer>(nullptr);
    kiln::Events events;
    auto properties = std::make_shared<loom::types::Json>(loom::types::Json::object());
    auto round = [&] {
        for (int k = 0; k < per_update; ++k) {
            events.unschedule(events.schedule(60.0, "tick", properties));
        }
        kiln::Kiln::timer->process();
    };
    for (int k = 0; k < 100; ++k) round();  // the allocator's own warm-up
    const double start = resident_kib();
    for (auto _ : state) round();
    const double growth = resident_kib() - start;
    state.counters["rss_growth_kib"] = growth;
    state.counters["timers_listed"] = static_cast<double>(kiln::Kiln::timer->timers.size());
    state.SetItemsProcessed(state.iterations() * per_update);
    if (growth > allowed_growth_kib) {
        const std::string why =
            "the resident size grew by " + std::to_string(static_cast<long>(growth)) + " KiB";
        state.SkipWithError(why.c_str());
    }
    kiln::Kiln::timer.reset();
    pigment::Services::utils.reset();
}

BENCHMARK(BM_ScheduleAndUnschedule)->Iterations(20000)->Unit(benchmark::kMillisecond);

}  // namespace
