/*
 * Reduces stat results for a path or an open descriptor to one comparable record, and resolves
 * paths; a failed lookup comes back as an empty optional or a less resolved path.
 */
#include "host/file_identity.h"

#include <sys/stat.h>

#include <filesystem>

namespace wv {

namespace {

FileIdentity IdentityFrom(const struct stat& status) {
  return {uint64_t(status.st_dev), uint64_t(status.st_ino), int64_t(status.st_size),
          int64_t(status.st_mtim.tv_sec), int64_t(status.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& name) {
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return std::nullopt;
  return IdentityFrom(status);
}

std::optional<FileIdentity> IdentityOf(int descriptor) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return std::nullopt;
  return IdentityFrom(status);
}

std::string RealPathOf(const std::string& name) {
  std::error_code error;
  // Made absolute first, since weakly_canonical may leave a relative name relative when its first
  // part does not exist.
  const auto absolute = std::filesystem::absolute(name, error);
  if (error) return name;
  const auto resolved = std::filesystem::weakly_canonical(absolute, error);
  return (error ? absolute : resolved).string();
}

}  // namespace wv
