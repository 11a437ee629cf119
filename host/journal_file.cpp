#include "host/journal_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/file_lock.h"
#include "host/state_files.h"

namespace wv {

namespace {

namespace fs = std::filesystem;

// Each record: this mark, the payload's length, the CRC-32 of the length and
// the payload, then the payload; numbers in the machine's own byte order, as
// only this machine reads them back.
constexpr uint32_t kRecordMark = 0x4C4A5657;  // "WVJL"
struct RecordFrame {
  uint32_t mark, length, checksum;
};
constexpr const char* kRestartEnding = ".new";
constexpr mode_t kJournalMode = 0600;
// Buffers the writer keeps for the next records: enough for a command's
// record and the one before it still being written.
constexpr size_t kSpareBuffers = 4;
constexpr size_t kReadChunk = size_t(1) << 20;
// What the queue may hold before a new record waits for the writer: a few
// records of a whole 16 MB store, so a disk slower than the commands costs
// them time, never unbounded memory.
constexpr size_t kMostQueuedBytes = size_t(64) << 20;

uint32_t Checksum(uint32_t length, const JournalRecord& record) {
  uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(&length), sizeof length);
  for (const JournalBytes& piece : record) crc = crc32_z(crc, piece.bytes.get(), piece.size);
  return uint32_t(crc);
}

size_t PayloadSize(const JournalRecord& record) {
  size_t size = 0;
  for (const JournalBytes& piece : record) size += piece.size;
  return size;
}

bool WriteAll(int to, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(to, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n, size -= size_t(n);
  }
  return true;
}

bool ReadAll(int from, void* data, size_t size) {
  auto* bytes = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = read(from, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n, size -= size_t(n);
  }
  return true;
}

// The directory's entry for a renamed file is made durable too.
void SyncDirectoryOf(const std::string& path) {
  const int directory = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  fsync(directory);
  close(directory);
}

}  // namespace

JournalFile::~JournalFile() { Close(); }

bool JournalFile::Create(const std::string& directory) {
  if (IsOpen() || directory.empty()) return IsOpen();
  const std::string name = directory + "/" + TimeStamped(std::to_string(getpid()));
  for (int n = 1;; ++n) {
    std::string candidate = name;
    if (n > 1) candidate.append("-").append(std::to_string(n));
    candidate += kJournalEnding;
    descriptor = OpenLocked(candidate, O_RDWR | O_CREAT | O_EXCL | O_APPEND, false, kJournalMode);
    if (descriptor >= 0) {
      path = candidate;
      break;
    }
    if (errno != EEXIST) return false;
  }
  bytes = 0;
  handedOver = synced = 0;
  stopping = failed = false;
  // The writer takes no signals: the ones that end a run belong to the main
  // thread, whose waits they must cut short.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  writer = std::thread([this] { Write(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return true;
}

void JournalFile::Hand(JournalRecord record, bool restart) {
  const size_t size = PayloadSize(record);
  {
    std::unique_lock lock(mutex);
    done.wait(lock, [this] { return queuedBytes <= kMostQueuedBytes || failed; });
    queuedBytes += size;
    queue.push_back({std::move(record), restart, size});
    ++handedOver;
  }
  work.notify_one();
}

void JournalFile::Append(JournalRecord record) {
  if (!IsOpen()) return;
  bytes += int64_t(sizeof(RecordFrame) + PayloadSize(record));
  Hand(std::move(record), false);
}

void JournalFile::Restart(JournalRecord record) {
  if (!IsOpen()) return;
  bytes = int64_t(sizeof(RecordFrame) + PayloadSize(record));
  Hand(std::move(record), true);
}

void JournalFile::Sync() {
  if (!IsOpen()) return;
  std::unique_lock lock(mutex);
  done.wait(lock, [this] { return synced == handedOver || failed; });
}

void JournalFile::Stop() {
  if (!writer.joinable()) return;
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  work.notify_one();
  writer.join();
}

void JournalFile::Remove() {
  if (!IsOpen()) return;
  {
    std::lock_guard lock(mutex);
    for (Queued& queued : queue) GiveBack(queued.record), queuedBytes -= queued.size;
    queue.clear();
  }
  Stop();
  unlink(path.c_str());
  close(descriptor);
  descriptor = -1;
}

void JournalFile::Close() {
  if (!IsOpen()) return;
  Stop();
  close(descriptor);
  descriptor = -1;
}

JournalBytes JournalFile::TakeBytes(size_t size) {
  {
    std::lock_guard lock(mutex);
    const auto fits = std::find_if(spare.begin(), spare.end(),
                                   [size](const JournalBytes& b) { return b.capacity >= size; });
    if (fits != spare.end()) {
      JournalBytes taken = std::move(*fits);
      spare.erase(fits);
      taken.size = size;
      return taken;
    }
  }
  return {std::make_unique_for_overwrite<uint8_t[]>(size), size, size};
}

// Called with the mutex held.
void JournalFile::GiveBack(JournalRecord& record) {
  for (JournalBytes& piece : record) {
    if (piece.capacity == 0) continue;
    if (spare.size() == kSpareBuffers) {
      const auto smallest = std::min_element(
          spare.begin(), spare.end(), [](const auto& a, const auto& b) { return a.capacity < b.capacity; });
      if (smallest->capacity >= piece.capacity) continue;
      spare.erase(smallest);
    }
    spare.push_back(std::move(piece));
  }
  record.clear();
}

void JournalFile::WriteRecord(int to, const JournalRecord& record) {
  const uint32_t length = uint32_t(PayloadSize(record));
  const RecordFrame frame{kRecordMark, length, Checksum(length, record)};
  std::vector<iovec> pieces{{const_cast<RecordFrame*>(&frame), sizeof frame}};
  for (const JournalBytes& piece : record) pieces.push_back({piece.bytes.get(), piece.size});
  // One write for a whole record where the system takes it so; what it
  // leaves is written after.
  const ssize_t n = writev(to, pieces.data(), int(std::min<size_t>(pieces.size(), IOV_MAX)));
  size_t skip = n > 0 ? size_t(n) : 0;
  bool whole = n >= 0;
  for (const iovec& piece : pieces) {
    if (!whole) break;
    const size_t taken = std::min(skip, piece.iov_len);
    skip -= taken;
    whole = WriteAll(to, static_cast<const uint8_t*>(piece.iov_base) + taken, piece.iov_len - taken);
  }
  if (!whole) failed = true;
}

void JournalFile::Write() {
  std::unique_lock lock(mutex);
  uint64_t written = synced;
  for (;;) {
    work.wait(lock, [this] { return stopping || !queue.empty(); });
    if (queue.empty()) break;
    Queued item = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    if (item.restart) {
      // The new journal under a name of its own, whole and durable before
      // it takes the old one's place; the descriptor then stands for it,
      // lock and all.
      const std::string fresh = path + kRestartEnding;
      const int to = OpenLocked(fresh, O_RDWR | O_CREAT | O_TRUNC | O_APPEND, false, kJournalMode);
      if (to >= 0) {
        WriteRecord(to, item.record);
        if (fdatasync(to) == 0 && rename(fresh.c_str(), path.c_str()) == 0) {
          SyncDirectoryOf(path);
          dup2(to, descriptor);
        } else {
          unlink(fresh.c_str());
        }
        close(to);
      }
    } else if (!failed) {
      WriteRecord(descriptor, item.record);
    }
    lock.lock();
    GiveBack(item.record);
    queuedBytes -= item.size;
    ++written;
    done.notify_all();
    if (queue.empty()) {
      lock.unlock();
      if (fdatasync(descriptor) != 0) failed = true;
      lock.lock();
      synced = written;
      done.notify_all();
    }
  }
  synced = written;
  done.notify_all();
}

bool ReadJournal(int descriptor, const std::function<bool(const uint8_t*, size_t)>& record) {
  if (lseek(descriptor, 0, SEEK_SET) != 0) return true;
  std::vector<uint8_t> payload;
  for (;;) {
    RecordFrame frame;
    if (!ReadAll(descriptor, &frame, sizeof frame) || frame.mark != kRecordMark) return true;
    payload.resize(frame.length);
    // Read in chunks, so a damaged length asks for no more memory than the
    // file holds.
    size_t got = 0;
    while (got < frame.length) {
      const size_t chunk = std::min<size_t>(kReadChunk, frame.length - got);
      if (!ReadAll(descriptor, payload.data() + got, chunk)) return true;
      got += chunk;
    }
    uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(&frame.length), sizeof frame.length);
    if (uint32_t(crc32_z(crc, payload.data(), payload.size())) != frame.checksum) return true;
    if (!record(payload.data(), payload.size())) return false;
  }
}

std::vector<LeftJournal> LeftJournals(const std::string& directory) {
  std::vector<LeftJournal> left;
  std::error_code error;
  if (directory.empty()) return left;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().string();
    const bool restart = name.ends_with(std::string(kJournalEnding) + kRestartEnding);
    if (!restart && !name.ends_with(kJournalEnding)) continue;
    const int descriptor = OpenLocked(name, O_RDWR, false);
    if (descriptor < 0) continue;
    struct stat status;
    if (restart || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != geteuid()) {
      if (restart) unlink(name.c_str());
      close(descriptor);
      continue;
    }
    left.emplace_back(name, descriptor, int64_t(status.st_mtim.tv_sec));
  }
  std::sort(left.begin(), left.end(), [](const LeftJournal& a, const LeftJournal& b) {
    return a.modifiedSeconds != b.modifiedSeconds ? a.modifiedSeconds > b.modifiedSeconds : a.path > b.path;
  });
  return left;
}

LeftJournal::~LeftJournal() { Release(*this, false); }

LeftJournal& LeftJournal::operator=(LeftJournal&& other) noexcept {
  if (this == &other) return *this;
  Release(*this, false);
  path = std::move(other.path);
  descriptor = std::exchange(other.descriptor, -1);
  modifiedSeconds = other.modifiedSeconds;
  return *this;
}

void Release(LeftJournal& journal, bool remove) {
  if (journal.descriptor < 0) return;
  if (remove) unlink(journal.path.c_str());
  close(journal.descriptor);
  journal.descriptor = -1;
}

}  // namespace wv
