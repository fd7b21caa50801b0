// Hundreds of kills: a process posting multi-table changes in company transactions is killed with
// SIGKILL at random moments; each round recovers the company and checks its invariants (stock
// equals the movements, the counter the documents, every tag its table). The counters say how
// many rounds found a journal to roll back and how many broke an invariant (must be 0).
#include "fixtures/fixtures.h"
#include "fixtures/killloop.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <random>

static void KillAndRecover(benchmark::State& state)
{
    fixtures::TempDir dir;
    fixtures::killloop::makeCompany(dir.path());
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delay(1000, 40000);
    long rounds = 0, rolledBack = 0, broken = 0;
    for (auto _ : state) {
        auto result = fixtures::killloop::killRound(dir.path(), std::chrono::microseconds(delay(random)));
        ++rounds;
        rolledBack += result.rolledBack ? 1 : 0;
        if (!result.faults.empty()) {
            ++broken;
            std::cerr << result.faults;
        }
    }
    state.counters["rondas"] = static_cast<double>(rounds);
    state.counters["revertidas"] = static_cast<double>(rolledBack);
    state.counters["invariantes_rotos"] = static_cast<double>(broken);
    if (broken > 0)
        state.SkipWithError("una muerte dejó la empresa incoherente");
}
BENCHMARK(KillAndRecover)->Iterations(300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
