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

namespace batch_internal {

// The work of one cartridge, unless a stop was asked for before it began.
template <typename Outcome>
std::optional<Outcome> WorkUnlessStopped(const std::function<Outcome(int)>& work, int index,
                                         const BatchHooks& hooks) {
  std::optional<Outcome> outcome;
  if (hooks.stop == nullptr || hooks.stop->load() == 0) outcome.emplace(work(index));
  return outcome;
}

// One at a time: the work runs on the calling thread, with no thread to
// start and join.
template <typename Outcome>
void RunOneByOne(int count, const std::function<Outcome(int)>& work,
                 const std::function<void(int, Outcome&)>& deliver, const BatchHooks& hooks) {
  for (int index = 0; index < count; ++index) {
    std::optional<Outcome> outcome = WorkUnlessStopped(work, index, hooks);
    if (hooks.progress) hooks.progress(index + 1, index);
    if (outcome) deliver(index, *outcome);
  }
}

// The outcomes on their way from the worker threads to the calling thread:
// workers take the next index and hand its outcome in; the calling thread
// takes the outcomes out in order, telling the progress while it waits.
template <typename Outcome>
class Handover {
 public:
  explicit Handover(int count)
      : count_(count), outcomes_(static_cast<size_t>(count)), ended_(static_cast<size_t>(count)) {}

  // On a worker: the next index to work on, or -1 when none is left.
  int Next() {
    const int index = next_.fetch_add(1);
    return index < count_ ? index : -1;
  }

  // On a worker: the outcome of `index`, none when its work did not start.
  void Put(int index, std::optional<Outcome> outcome) {
    const std::lock_guard<std::mutex> lock(mutex_);
    outcomes_[static_cast<size_t>(index)] = std::move(outcome);
    ended_[static_cast<size_t>(index)] = 1;
    ++done_;
    last_ = index;
    changed_.notify_one();
  }

  // On the calling thread: waits for the outcome of `index` and takes it,
  // telling `progress` of every end seen meanwhile.
  std::optional<Outcome> Take(int index, const std::function<void(int, int)>& progress) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (done_ != reported_ && progress) {
        reported_ = done_;
        const int last_ended = last_;
        lock.unlock();
        progress(reported_, last_ended);
        lock.lock();
        continue;
      }
      if (ended_[static_cast<size_t>(index)]) break;
      changed_.wait(lock);
    }
    std::optional<Outcome> outcome = std::move(outcomes_[static_cast<size_t>(index)]);
    outcomes_[static_cast<size_t>(index)].reset();
    return outcome;
  }

 private:
  const int count_;
  std::atomic<int> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<Outcome>> outcomes_;
  std::vector<char> ended_;
  int done_ = 0;      // works ended
  int last_ = -1;     // the index that ended last
  int reported_ = 0;  // the ends told to the progress (calling thread only)
};

}  // namespace batch_internal

// Runs `work(i)` for every i in [0, count) and calls `deliver(i, outcome)`
// in order of i. `work` is called on several threads at once and must not
// throw.
template <typename Outcome>
void RunBatch(int count, int jobs, const std::function<Outcome(int)>& work,
              const std::function<void(int, Outcome&)>& deliver, const BatchHooks& hooks) {
  const int thread_count = std::max(1, std::min(jobs, count));
  if (thread_count == 1) {
    batch_internal::RunOneByOne(count, work, deliver, hooks);
    return;
  }
  batch_internal::Handover<Outcome> handover(count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&] {
      for (int index = handover.Next(); index >= 0; index = handover.Next()) {
        handover.Put(index, batch_internal::WorkUnlessStopped(work, index, hooks));
      }
    });
  }
  for (int index = 0; index < count; ++index) {
    std::optional<Outcome> outcome = handover.Take(index, hooks.progress);
    if (outcome) deliver(index, *outcome);
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace kestrel

#endif  // KESTREL_CLI_BATCH_RUNNER_H_
