#include "services/strands/thread_strands.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace halvick::strands {

namespace {

// What a strand's thread and its owner share: it outlives either.
struct Baton {
  std::mutex mutex;
  std::condition_variable turn;
  std::function<void()> body;
  bool strandRuns = false;  // the strand holds the baton
  bool finished = false;    // its body has returned
};

// The strand that the current thread runs, for Suspend.
thread_local Baton* runningStrand = nullptr;

class ThreadStrand final : public Strand {
 public:
  explicit ThreadStrand(std::function<void()> body) : baton_(std::make_shared<Baton>()) {
    baton_->body = std::move(body);
    thread_ = std::thread([baton = baton_] {
      {
        std::unique_lock lock(baton->mutex);
        baton->turn.wait(lock, [&] { return baton->strandRuns; });
      }
      runningStrand = baton.get();
      baton->body();
      baton->body = nullptr;
      std::lock_guard lock(baton->mutex);
      baton->finished = true;
      baton->strandRuns = false;
      baton->turn.notify_all();
    });
  }

  ~ThreadStrand() override {
    std::unique_lock lock(baton_->mutex);
    if (baton_->finished) {
      lock.unlock();
      thread_.join();
    } else if (!baton_->strandRuns && !Started()) {
      // Never resumed: its thread ends without running the body.
      baton_->body = [] {};
      baton_->strandRuns = true;
      baton_->turn.notify_all();
      lock.unlock();
      thread_.join();
    } else {
      // Set aside inside its body: its thread waits for a turn that never comes, until the
      // process ends, and touches only what it shares with nobody else.
      lock.unlock();
      thread_.detach();
    }
  }

  void Resume() {
    std::unique_lock lock(baton_->mutex);
    started_ = true;
    baton_->strandRuns = true;
    baton_->turn.notify_all();
    baton_->turn.wait(lock, [&] { return !baton_->strandRuns; });
  }

 private:
  bool Started() const { return started_; }

  std::shared_ptr<Baton> baton_;
  std::thread thread_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<Strand> ThreadStrands::Create(std::function<void()> body) {
  try {
    return std::make_unique<ThreadStrand>(std::move(body));
  } catch (const std::system_error&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void ThreadStrands::Resume(Strand& strand) { static_cast<ThreadStrand&>(strand).Resume(); }

void ThreadStrands::Suspend() {
  Baton* baton = runningStrand;
  if (!baton) std::terminate();  // not on a strand: nothing to return to
  std::unique_lock lock(baton->mutex);
  baton->strandRuns = false;
  baton->turn.notify_all();
  baton->turn.wait(lock, [&] { return baton->strandRuns; });
}

}  // namespace halvick::strands
