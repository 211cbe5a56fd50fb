// Writing files through temporary files and renames (host/atomic_file.hpp).
#include "host/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace qexhost {

namespace {

#if defined(_WIN32)
// Caps one call at 2^30 bytes, so the count fits the int that _write returns; the loop in
// write_temporary sends what is left.
int write_some(int fd, const char* bytes, size_t size) {
  const unsigned limit = 1u << 30;
  return _write(fd, bytes, size < limit ? static_cast<unsigned>(size) : limit);
}
int sync_file(int fd) { return _commit(fd); }
int close_file(int fd) { return _close(fd); }
// A plain rename on Windows fails when the target exists, hence the replace flag.
bool rename_over(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
const char* last_rename_error() { return "the file cannot be replaced"; }
bool is_separator(char c) { return c == '/' || c == '\\' || c == ':'; }
#else
ssize_t write_some(int fd, const char* bytes, size_t size) { return ::write(fd, bytes, size); }
int sync_file(int fd) { return fsync(fd); }
int close_file(int fd) { return close(fd); }
bool rename_over(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
const char* last_rename_error() { return std::strerror(errno); }
bool is_separator(char c) { return c == '/'; }
#endif

// ".NAME.XXXXXX" in the target's directory.
std::string temporary_template(const std::string& path) {
  // Scans back to the last separator: "out/a.csv" gives "out/.a.csv.XXXXXX". Staying in the
  // target's directory keeps the later rename within one file system.
  size_t name = path.size();
  while (name > 0 && !is_separator(path[name - 1])) --name;
  return path.substr(0, name) + "." + path.substr(name) + ".XXXXXX";
}

// A path that does not exist gives false, so new targets pass.
bool is_directory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Writes bytes to a new temporary file beside `path`; its name in *temporary.
bool write_temporary(const std::string& path, const std::string& bytes, std::string* temporary,
                     std::string* error) {
  std::string name = temporary_template(path);
  // mkstemp overwrites the X's in place, so it needs the string's own writable buffer; name then
  // holds the real file name.
  const int fd = mkstemp(&name[0]);
  if (fd < 0) {
    *error = path + ": cannot create a file beside it: " + std::strerror(errno);
    return false;
  }
  *temporary = name;
#if !defined(_WIN32)
  // mkstemp makes the file private; an output file gets the usual modes.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so the old one is put back at once. With a mask of
  // 022 the file gets mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
#endif
  size_t written = 0;
  // A write may take fewer bytes than asked, so each pass resumes at the offset reached.
  while (written < bytes.size()) {
    const auto count = write_some(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    // A count of 0 leaves errno unset, so it is reported as EIO rather than retried forever.
    if (count <= 0) {
      *error = path + ": " + std::strerror(count < 0 ? errno : EIO);
      close_file(fd);
      return false;
    }
    written += static_cast<size_t>(count);
  }
  if (sync_file(fd) != 0 || close_file(fd) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool write_files(const std::vector<FileContents>& files, std::string* error) {
  for (const FileContents& file : files) {
    if (is_directory(file.path)) {
      *error = file.path + ": is a directory";
      return false;
    }
  }
  std::vector<std::string> temporaries;
  bool written = true;
  for (const FileContents& file : files) {
    std::string temporary;
    written = write_temporary(file.path, file.bytes, &temporary, error);
    // The name is set once the file exists, so a file whose writing failed is still listed for
    // removal. Entry i belongs to files[i], which the renames rely on.
    if (!temporary.empty()) temporaries.push_back(temporary);
    if (!written) break;
  }
  size_t renamed = 0;
  while (written && renamed < files.size()) {
    if (!rename_over(temporaries[renamed], files[renamed].path)) {
      *error = files[renamed].path + ": " + last_rename_error();
      written = false;
      break;
    }
    ++renamed;
  }
  if (written) return true;
  // If the second of three renames fails, renamed is 1: files[0] is removed, then temporaries 1
  // and 2. After a failed write renamed is 0, so no target is touched.
  for (size_t i = 0; i < renamed; ++i) std::remove(files[i].path.c_str());
  for (size_t i = renamed; i < temporaries.size(); ++i) std::remove(temporaries[i].c_str());
  return false;
}

}  // namespace qexhost
