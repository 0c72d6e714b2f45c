#pragma once
// Files in memory: the twin of the Linux file service for tests. Names are compared without
// regard to case, "\" and "/" alike, a drive letter dropped.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/dos_file.h"

namespace sonavex {

class MemoryFileSystem : public FileSystem {
 public:
  struct Entry {
    std::string data;
    std::uint8_t attributes = attr_archive;
    std::uint64_t identity = 0;  // which file it is: a replacement is another file of the name
  };

  // Puts a file (replacing one of that name); gives its name as stored.
  void put(std::string_view name, std::string_view data, std::uint8_t attributes = attr_archive);
  void make_directory(std::string_view name);
  // The file's bytes; "" when there is none.
  std::string get(std::string_view name) const;
  bool has(std::string_view name) const;
  // The names of every file, as stored (upper case, "/" between directories), in order.
  std::vector<std::string> names() const;
  void remove(std::string_view name);
  void set_attributes(std::string_view name, std::uint8_t attributes);
  // Writes fail (as on a full disk) once this many more bytes have been written; -1 never.
  void set_space_left(long bytes) { space_left_ = bytes; }
  // Opening fails with "no free handle" once this many files are open; -1 never.
  void set_handle_limit(int open_files) { handle_limit_ = open_files; }
  int open_count() const { return static_cast<int>(open_.size()); }
  // Makes every replacement and scratch file fail as in a directory that takes no new file.
  void refuse_new_files(bool refuse) { refuse_new_files_ = refuse; }
  // The replacements put in place so far.
  int replacements() const { return replacements_; }
  void clear();

  int open(std::string_view name, FileMode mode, int* handle) override;
  int create(std::string_view name, int* handle) override;
  int create_new(std::string_view name, int* handle) override;
  int read(int handle, void* buffer, std::size_t count, std::size_t* got) override;
  int write(int handle, const void* data, std::size_t count, std::size_t* put) override;
  int seek(int handle, std::uint64_t position) override;
  int position(int handle, std::uint64_t* position) override;
  int size(int handle, std::uint64_t* size) override;
  int truncate(int handle, std::uint64_t size) override;
  int lock(int handle) override;
  int unlock(int handle) override;
  int sync(int handle) override;
  int close(int handle) override;
  int same_file(int handle, std::string_view name, bool* same) override;
  int create_replacement(int handle, std::string_view name, int* replacement) override;
  int replace(int replacement, std::string_view name) override;
  int discard_replacement(int replacement, std::string_view name) override;
  int create_scratch(std::string_view name, int* handle) override;
  int find(std::string_view name, std::uint8_t* attributes) override;
  std::string host_path(std::string_view name) override;
  // A handle open on from follows the file to its new name; one open on the replaced file then
  // sees the new one (on Linux it keeps the old).
  int rename(std::string_view from, std::string_view to) override;
  int erase(std::string_view name) override;

 private:
  struct Open {
    std::string key;
    FileMode mode = FileMode::read_only;
    std::uint64_t position = 0;
    std::uint64_t identity = 0;
  };
  static std::string key_of(std::string_view name);
  // The name a replacement of the file of key has while it is written.
  static std::string replacement_key(const std::string& key);
  bool parent_missing(const std::string& key) const;
  int new_handle(const std::string& key, FileMode mode, int* handle);

  std::map<std::string, Entry> files_;
  std::map<std::string, bool> directories_;
  std::map<int, Open> open_;
  int next_handle_ = 5;
  long space_left_ = -1;
  int handle_limit_ = -1;
  bool refuse_new_files_ = false;
  int replacements_ = 0;
  std::uint64_t next_identity_ = 1;
  int scratches_ = 0;
};

}  // namespace sonavex
