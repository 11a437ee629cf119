// Which file a name stands for, and in what state: what tells a file that
// changed on disk from the one a program read.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace wv {

// The file itself (device and inode) and its size and modification time.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Of the file the name stands for, through links; nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& name);
// Of an open file.
std::optional<FileIdentity> IdentityOf(int descriptor);

// The name made absolute, with every directory and link on its way that
// exists resolved: one file, one path, however it was named.
std::string RealPathOf(const std::string& name);

}  // namespace wv
