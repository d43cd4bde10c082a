// Many cartridges at once: outcomes handed over in the order given, on the
// calling thread, whatever order the work ends in, and no work started once a
// stop is asked for.
#include "cli/batch_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kestrel {
namespace {

struct Delivery {
  int index;
  std::string outcome;
  bool on_calling_thread;
};

struct BatchRun {
  std::vector<Delivery> delivered;
  std::vector<int> progress_done;  // the counts told to the progress, in turn
  int works = 0;
};

BatchRun RunOver(int count, int jobs, const std::function<std::string(int)>& work,
                 const std::atomic<int>* stop) {
  BatchRun run;
  std::atomic<int> works{0};
  const std::thread::id caller = std::this_thread::get_id();
  BatchHooks hooks;
  hooks.stop = stop;
  hooks.progress = [&](int done, int last) {
    EXPECT_GE(last, 0);
    EXPECT_LT(last, count);
    run.progress_done.push_back(done);
  };
  RunBatch<std::string>(
      count, jobs,
      [&](int index) {
        ++works;
        return work(index);
      },
      [&](int index, std::string& outcome) {
        run.delivered.push_back({index, outcome, std::this_thread::get_id() == caller});
      },
      hooks);
  run.works = works.load();
  return run;
}

TEST(BatchRunnerTest, OutcomesComeInOrderOnTheCallingThread) {
  constexpr int kCount = 24;
  for (const int jobs : {1, 2, 4, 64}) {
    SCOPED_TRACE(jobs);
    // Later cartridges end first.
    const BatchRun run = RunOver(
        kCount, jobs,
        [](int index) {
          std::this_thread::sleep_for(std::chrono::microseconds(200 * (kCount - index)));
          return "outcome " + std::to_string(index);
        },
        nullptr);
    EXPECT_EQ(run.works, kCount);
    ASSERT_EQ(run.delivered.size(), static_cast<size_t>(kCount));
    for (int index = 0; index < kCount; ++index) {
      const Delivery& delivery = run.delivered[static_cast<size_t>(index)];
      EXPECT_EQ(delivery.index, index);
      EXPECT_EQ(delivery.outcome, "outcome " + std::to_string(index));
      EXPECT_TRUE(delivery.on_calling_thread);
    }
    // The progress counts up to every cartridge, never back.
    ASSERT_FALSE(run.progress_done.empty());
    EXPECT_EQ(run.progress_done.back(), kCount);
    for (size_t i = 1; i < run.progress_done.size(); ++i) {
      EXPECT_GT(run.progress_done[i], run.progress_done[i - 1]);
    }
  }
}

TEST(BatchRunnerTest, NoWorkStartsAfterAStop) {
  // One at a time: the work that asks for the stop is the last one run, and
  // its outcome the last one handed over.
  std::atomic<int> stop{0};
  const BatchRun one = RunOver(
      10, 1,
      [&](int index) {
        if (index == 3) stop = 2;
        return std::to_string(index);
      },
      &stop);
  EXPECT_EQ(one.works, 4);
  ASSERT_EQ(one.delivered.size(), 4u);
  EXPECT_EQ(one.delivered.back().index, 3);
  EXPECT_EQ(one.progress_done.back(), 10);

  // On several threads, a stop asked for before the run starts none of it;
  // the progress still counts every cartridge.
  const BatchRun several = RunOver(
      10, 4, [](int index) { return std::to_string(index); }, &stop);
  EXPECT_EQ(several.works, 0);
  EXPECT_TRUE(several.delivered.empty());
  EXPECT_EQ(several.progress_done.back(), 10);
}

TEST(BatchRunnerTest, NoCartridgesNoWork) {
  for (const int jobs : {1, 4}) {
    const BatchRun run = RunOver(
        0, jobs, [](int) { return std::string("x"); }, nullptr);
    EXPECT_EQ(run.works, 0);
    EXPECT_TRUE(run.delivered.empty());
    EXPECT_TRUE(run.progress_done.empty());
  }
}

}  // namespace
}  // namespace kestrel
