// An append-only file of records, each with its length and a checksum, so a
// record torn by a crash or a power loss is known and left out. The writing
// is done by a thread of its own: the caller hands over a record and goes on.
// The open file is locked while it is written: a journal whose lock is free
// belongs to a program that has gone.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wv {

constexpr const char* kJournalEnding = ".journal";

// Bytes of a record, left as they come (never zeroed first), kept for reuse.
struct JournalBytes {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0, capacity = 0;
};

// A record: its pieces, one after the other.
using JournalRecord = std::vector<JournalBytes>;

class JournalFile {
 public:
  JournalFile() = default;
  ~JournalFile();  // waits for the writes and closes the file, which stays
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // A new journal in directory, locked, its writer started: false when it
  // cannot be made.
  bool Create(const std::string& directory);
  bool IsOpen() const { return descriptor >= 0; }
  const std::string& Path() const { return path; }

  // Queued for the writer. Restart makes the file start again with this
  // record, in one step: a crash leaves the old journal or the new one.
  void Append(JournalRecord record);
  void Restart(JournalRecord record);
  // Bytes the journal will hold once the queue is written.
  int64_t Bytes() const { return bytes; }
  // Waits until every record handed over is on the disk (fdatasync).
  void Sync();
  // The file closed and removed; what was queued goes.
  void Remove();
  // The file closed and kept, for the next start.
  void Close();

  // Room for size bytes, from what the writer has given back where it can.
  JournalBytes TakeBytes(size_t size);

 private:
  struct Queued {
    JournalRecord record;
    bool restart = false;
    size_t size = 0;
  };
  void Hand(JournalRecord record, bool restart);
  void Write();
  void Stop();
  void WriteRecord(int to, const JournalRecord& record);
  void GiveBack(JournalRecord& record);

  std::string path;
  int descriptor = -1;
  int64_t bytes = 0;
  std::thread writer;
  std::mutex mutex;
  std::condition_variable work, done;
  std::deque<Queued> queue;
  std::vector<JournalBytes> spare;
  uint64_t handedOver = 0, synced = 0;
  size_t queuedBytes = 0;
  bool stopping = false;
  std::atomic<bool> failed = false;  // a write failed: what follows would not be read back
};

// The records of a journal that are whole, from the first on, each handed to
// `record` (its payload); the first one torn or damaged ends them. False
// when `record` refused one (its caller cannot use it).
bool ReadJournal(int descriptor, const std::function<bool(const uint8_t*, size_t)>& record);

// A journal found at start-up whose program has gone: opened and locked, so
// no other start takes it too.
struct LeftJournal {
  LeftJournal(std::string path, int descriptor, int64_t modifiedSeconds)
      : path(std::move(path)), descriptor(descriptor), modifiedSeconds(modifiedSeconds) {}
  ~LeftJournal();  // closed, the file kept
  LeftJournal(LeftJournal&& other) noexcept
      : path(std::move(other.path)),
        descriptor(std::exchange(other.descriptor, -1)),
        modifiedSeconds(other.modifiedSeconds) {}
  LeftJournal& operator=(LeftJournal&& other) noexcept;

  std::string path;
  int descriptor = -1;
  int64_t modifiedSeconds = 0;  // the time of its last change
};
// Those in directory, newest first. Half-made restarts (a kill before the
// new file took the old one's place) are removed.
std::vector<LeftJournal> LeftJournals(const std::string& directory);
// Closes it; removed too, when asked.
void Release(LeftJournal& journal, bool remove);

}  // namespace wv
