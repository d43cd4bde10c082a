// Many cartridges at once: each one's work runs on one of `jobs` threads,
// and each outcome is handed over on the calling thread in the order the
// cartridges were given, as soon as it and all before it are ready, so that
// what is printed reads as if the cartridges had been taken one by one.
#ifndef KESTREL_CLI_BATCH_RUNNER_H_
#define KESTREL_CLI_BATCH_RUNNER_H_

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kestrel {

// The threads to use when no -j is given: the cores this process may run on.
int DefaultJobs();

struct BatchHooks {
  // Told on the calling thread how many have ended, and which one last.
  std::function<void(int done, int last)> progress;
  // Once it holds a nonzero value no further work starts; the outcomes of
  // work not started are not handed over.
  const std::atomic<int>* stop = nullptr;
};

// Runs `work(i)` for every i in [0, count) and calls `deliver(i, outcome)`
// in order of i. `work` is called on several threads at once and must not
// throw.
template <typename Outcome>
void RunBatch(int count, int jobs, const std::function<Outcome(int)>& work,
              const std::function<void(int, Outcome&)>& deliver, const BatchHooks& hooks) {
  const int thread_count = std::max(1, std::min(jobs, count));
  if (thread_count == 1) {
    // One at a time: the work runs on the calling thread, with no thread to
    // start and join.
    for (int index = 0; index < count; ++index) {
      std::optional<Outcome> outcome;
      if (hooks.stop == nullptr || hooks.stop->load() == 0) outcome.emplace(work(index));
      if (hooks.progress) hooks.progress(index + 1, index);
      if (outcome) deliver(index, *outcome);
    }
    return;
  }

  std::vector<std::optional<Outcome>> outcomes(static_cast<size_t>(count));
  std::vector<char> ended(static_cast<size_t>(count), 0);
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<int> next{0};
  int done = 0;
  int last = -1;

  auto worker = [&] {
    for (;;) {
      const int index = next.fetch_add(1);
      if (index >= count) return;
      std::optional<Outcome> outcome;
      if (hooks.stop == nullptr || hooks.stop->load() == 0) outcome.emplace(work(index));
      const std::lock_guard<std::mutex> lock(mutex);
      outcomes[static_cast<size_t>(index)] = std::move(outcome);
      ended[static_cast<size_t>(index)] = 1;
      ++done;
      last = index;
      changed.notify_one();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) threads.emplace_back(worker);

  int reported = 0;
  for (int index = 0; index < count; ++index) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (done != reported && hooks.progress) {
        reported = done;
        const int last_ended = last;
        lock.unlock();
        hooks.progress(reported, last_ended);
        lock.lock();
        continue;
      }
      if (ended[static_cast<size_t>(index)]) break;
      changed.wait(lock);
    }
    std::optional<Outcome> outcome = std::move(outcomes[static_cast<size_t>(index)]);
    outcomes[static_cast<size_t>(index)].reset();
    lock.unlock();
    if (outcome) deliver(index, *outcome);
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace kestrel

#endif  // KESTREL_CLI_BATCH_RUNNER_H_
