// The signs of long record work: the wait cursor, and the progress of a walk
// over the records, which also lets the window handle pending events.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/ui_port.h"

namespace lumden::records {

// The wait cursor while it lives.
class WaitCursor {
 public:
  WaitCursor() { ui().set_wait_cursor(true); }
  ~WaitCursor() { ui().set_wait_cursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Progress of a walk over the records, shown every thousand records with the
// pending events handled; the display ends with the walk, however it ends.
class RecordProgress {
 public:
  explicit RecordProgress(const char* title) : title_(title) {}
  // With the number of records the walk will take, the display counts them:
  // "TITLE: 3000 of 100000 records".
  RecordProgress(const char* title, std::int64_t total) : title_(title), total_(total) {}
  ~RecordProgress() {
    if (done_ >= kEvery) ui().progress("", 0, 0);
  }
  RecordProgress(const RecordProgress&) = delete;
  RecordProgress& operator=(const RecordProgress&) = delete;
  void step() {
    if (++done_ % kEvery != 0) return;
    if (total_ > 0)
      ui().progress(std::string(title_) + ": " + std::to_string(done_) + " of " + std::to_string(total_) + " records",
                    done_, total_);
    else
      ui().progress(title_, done_, 0);
    ui().process_events();
  }
  // The next step shows the progress and lets the window handle its events.
  bool next_shows() const { return (done_ + 1) % kEvery == 0; }

 private:
  static constexpr std::int64_t kEvery = 1000;
  const char* title_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
};

}  // namespace lumden::records
