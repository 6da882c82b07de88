// Change notification of POSIX directories: one polling thread examines one registered
// directory per wake-up and calls its sink when the modification time moved.
#include "core/file/unix/posix_notification.h"

#include <pthread.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "core/common/file_object.h"
#include "core/common/safe_assert.h"
#include "core/file/unix/posix_dir.h"
#include "core/include/file/notification_sink.h"

// One registration of one directory object.
struct NotificationRecord {
  std::string path;  // the owner's path, copied so the thread never reads the owner
  notification_sink* callback = nullptr;
  int64_t seconds = 0;
  int64_t nanoseconds = kNothingSeen;
  bool active = false;
  uint32_t use_count = 1;  // the owner, plus one while its callback runs
  NotificationRecord* previous = nullptr;
  NotificationRecord* next = nullptr;

  static constexpr int64_t kNothingSeen = -1;
  static constexpr int64_t kNotExamined = -2;
};

namespace {

constexpr int64_t kMinimumIntervalMs = 100;
constexpr int64_t kRoundMs = 1000;

struct NotificationState {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t wake;
  pthread_t thread{};
  bool running = false;
  bool started_once = false;
  bool stop = false;
  uint32_t active_count = 0;
  NotificationRecord* cursor = nullptr;

  NotificationState() {
    // Waits are timed on the monotonic clock, so a wall-clock step cannot stall the thread.
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&wake, &attributes);
    pthread_condattr_destroy(&attributes);
  }
};

// Never destroyed, and not on the heap: directories may drop their registrations during static
// destruction, and an unloaded module must not leave the state behind as a leak.
alignas(NotificationState) unsigned char g_state_storage[sizeof(NotificationState)];

NotificationState& State() {
  static NotificationState* state = new (g_state_storage) NotificationState();
  return *state;
}

class Lock {
 public:
  explicit Lock(NotificationState& state) : state_(state) { pthread_mutex_lock(&state_.mutex); }
  ~Lock() {
    if (held_) pthread_mutex_unlock(&state_.mutex);
  }
  void Unlock() {
    pthread_mutex_unlock(&state_.mutex);
    held_ = false;
  }
  void Relock() {
    pthread_mutex_lock(&state_.mutex);
    held_ = true;
  }

 private:
  NotificationState& state_;
  bool held_ = true;
};

// Under the mutex.
void Arm(NotificationState& state, NotificationRecord* record) {
  if (record->active) return;
  ++state.active_count;
  record->active = true;
  if (state.cursor == nullptr) {
    record->previous = record->next = record;
    state.cursor = record;
    pthread_cond_signal(&state.wake);
    return;
  }
  // Just before the cursor: polled after every other active record.
  record->next = state.cursor;
  record->previous = state.cursor->previous;
  state.cursor->previous->next = record;
  state.cursor->previous = record;
}

// Under the mutex.
void Disarm(NotificationState& state, NotificationRecord* record) {
  if (!record->active) return;
  --state.active_count;
  record->active = false;
  if (record->next == record) {
    state.cursor = nullptr;
  } else {
    record->previous->next = record->next;
    record->next->previous = record->previous;
    if (state.cursor == record) state.cursor = record->next;
  }
  record->previous = record->next = nullptr;
}

timespec DeadlineAfter(int64_t milliseconds) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t nanoseconds = now.tv_nsec + (milliseconds % 1000) * 1000000;
  now.tv_sec += static_cast<time_t>(milliseconds / 1000 + nanoseconds / 1000000000);
  now.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  return now;
}

void* PollNotifications(void*) {
  NotificationState& state = State();
  Lock lock(state);
  for (;;) {
    if (state.stop) return nullptr;
    if (state.cursor == nullptr) {
      pthread_cond_wait(&state.wake, &state.mutex);
      continue;
    }
    NotificationRecord* record = state.cursor;
    state.cursor = record->next;

    struct stat status;
    int64_t seconds = 0;
    int64_t nanoseconds = NotificationRecord::kNotExamined;
    if (stat(record->path.c_str(), &status) == 0) {
      seconds = status.st_mtim.tv_sec;
      nanoseconds = status.st_mtim.tv_nsec;
    }
    const bool same = seconds == record->seconds && nanoseconds == record->nanoseconds;
    const bool first = record->seconds == 0 && record->nanoseconds == NotificationRecord::kNothingSeen;
    record->seconds = seconds;
    record->nanoseconds = nanoseconds;
    if (!same && !first) {
      Disarm(state, record);
      ++record->use_count;
      notification_sink* callback = record->callback;
      callback->AddReference();
      std::string path = record->path;
      lock.Unlock();
      {
        // Its destructor gives the use count back, and frees the record when the owner has
        // dropped its registration meanwhile.
        posix_dir temporary(std::move(path), record);
        callback->OnChange(&temporary);
        callback->Release();
      }
      lock.Relock();
      if (state.stop) return nullptr;
      if (state.cursor == nullptr) continue;
    }
    const int64_t interval = std::max<int64_t>(kMinimumIntervalMs, kRoundMs / std::max<uint32_t>(state.active_count, 1));
    const timespec deadline = DeadlineAfter(interval);
    pthread_cond_timedwait(&state.wake, &state.mutex, &deadline);
    if (state.stop) return nullptr;
  }
}

}  // namespace

void posix_dir::EnableNotification(notification_sink* sink) {
  NotificationState& state = State();
  notification_sink* released = nullptr;
  {
    Lock lock(state);
    if (sink != nullptr) {
      if (notification_ == nullptr) {
        if (!state.running && !state.started_once) {
          if (pthread_create(&state.thread, nullptr, PollNotifications, nullptr) != 0) {
            lock.Unlock();
            error = FileError::Make(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
            return;
          }
          state.running = true;
          state.started_once = true;
        }
        auto* record = new (std::nothrow) NotificationRecord();
        if (record == nullptr) {
          lock.Unlock();
          error = FileError::Make(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
          return;
        }
        record->path = path_;
        notification_ = record;
      } else {
        released = notification_->callback;
      }
      sink->AddReference();
      notification_->callback = sink;
      Arm(state, notification_);
    } else if (NotificationRecord* record = notification_; record != nullptr) {
      notification_ = nullptr;
      if (--record->use_count == 0) {
        Disarm(state, record);
        released = record->callback;
        delete record;
      }
    }
    // Under the mutex, so a callback that changes this directory later sees this write.
    error = Common::Success;
  }
  // Outside the mutex: destroying a sink may register or drop other directories.
  if (released != nullptr) released->Release();
}

void posix_dir::RearmNotification() {
  NotificationState& state = State();
  Lock lock(state);
  if (notification_ != nullptr) Arm(state, notification_);
}

void StopNotificationThread() {
  NotificationState& state = State();
  Lock lock(state);
  if (!state.running) return;
  if (state.cursor != nullptr) Common::SafeAssert("CurrentNotification == 0", __FILE__, __LINE__);
  if (state.active_count != 0) Common::SafeAssert("NotificationCount == 0", __FILE__, __LINE__);
  state.stop = true;
  const pthread_t thread = state.thread;
  state.running = false;
  pthread_cond_signal(&state.wake);
  lock.Unlock();
  const int res = pthread_join(thread, nullptr);
  COMMON_SAFE_ASSERT(!res);
}

namespace {

// Stops the thread when the module is unloaded.
struct NotificationThreadStopper {
  ~NotificationThreadStopper() { StopNotificationThread(); }
} g_notification_thread_stopper;

}  // namespace
