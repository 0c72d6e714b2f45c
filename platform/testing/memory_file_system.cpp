/*
 * Answers DOS-style file calls, with DOS error codes, from three maps: contents by normalised
 * name, known directories, and open handles. Names go through key_of before a lookup, so spellings
 * that differ in case, slash or drive reach one entry. A handle keeps a key, a position and the
 * identity the file had at opening, not the bytes, so reads and writes find the entry anew at each
 * call. Identity numbers tell a file from a later one under the same name, which is what
 * replacements rely on.
 */
#include "platform/testing/memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace sonavex {

// The drive goes first and the slashes are turned before "./" is looked for, so "c:.\data\a.txt"
// becomes "./DATA/A.TXT" and then "DATA/A.TXT".
std::string MemoryFileSystem::key_of(std::string_view name) {
  std::string key(name);
  if (key.size() >= 2 && key[1] == ':') key.erase(0, 2);
  for (char& c : key) {
    if (c == '\\') c = '/';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  while (key.size() > 2 && key.compare(0, 2, "./") == 0) key.erase(0, 2);
  return key;
}

// Only the direct parent is looked up: "A/B/C.TXT" needs "A/B" registered by make_directory. A
// name with no slash, or with its only slash in front, has a parent that counts as present.
bool MemoryFileSystem::parent_missing(const std::string& key) const {
  std::size_t slash = key.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  return directories_.count(key.substr(0, slash)) == 0;
}

void MemoryFileSystem::put(std::string_view name, std::string_view data, std::uint8_t attributes) {
  // A file put over one of the same name is the same file with other contents.
  Entry& entry = files_[key_of(name)];
  // Numbers start at 1, so 0 marks an entry the lookup has just made. An existing file keeps its
  // number, and handles open on it still count as the same file.
  if (entry.identity == 0) entry.identity = next_identity_++;
  entry.data = std::string(data);
  entry.attributes = attributes;
}

// The directory part stays in front: "DIR/A.TXT" has its base at 4 and gives "DIR/.A.TXT.NEW".
std::string MemoryFileSystem::replacement_key(const std::string& key) {
  const std::size_t slash = key.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  return key.substr(0, base) + "." + key.substr(base) + ".NEW";
}

void MemoryFileSystem::make_directory(std::string_view name) {
  std::string key = key_of(name);
  while (!key.empty() && key.back() == '/') key.pop_back();
  // Stored without a trailing slash, because parent_missing looks up the part before the last
  // slash.
  directories_[key] = true;
}

std::string MemoryFileSystem::get(std::string_view name) const {
  auto it = files_.find(key_of(name));
  return it == files_.end() ? std::string() : it->second.data;
}

bool MemoryFileSystem::has(std::string_view name) const {
  return files_.count(key_of(name)) != 0;
}

std::vector<std::string> MemoryFileSystem::names() const {
  std::vector<std::string> names;
  for (const auto& [key, entry] : files_) names.push_back(key);
  return names;
}

void MemoryFileSystem::remove(std::string_view name) {
  files_.erase(key_of(name));
}

void MemoryFileSystem::set_attributes(std::string_view name, std::uint8_t attributes) {
  auto it = files_.find(key_of(name));
  if (it != files_.end()) it->second.attributes = attributes;
}

// The handle, identity and scratch counters run on, so a handle number kept from before the
// clearing never names a file opened after it.
void MemoryFileSystem::clear() {
  files_.clear();
  directories_.clear();
  open_.clear();
  space_left_ = -1;
  handle_limit_ = -1;
  refuse_new_files_ = false;
  replacements_ = 0;
}

// Handle numbers only rise and are not used again after a close. When the limit refuses, *handle
// is left untouched; a limit of 0 refuses every opening.
int MemoryFileSystem::new_handle(const std::string& key, FileMode mode, int* handle) {
  if (handle_limit_ >= 0 && static_cast<int>(open_.size()) >= handle_limit_) {
    return dos_too_many_open_files;
  }
  *handle = next_handle_++;
  auto file = files_.find(key);
  // The identity is taken at opening, so the file must already be in files_ for same_file to
  // recognise it later.
  open_[*handle] = Open{key, mode, 0, file == files_.end() ? 0 : file->second.identity};
  return dos_ok;
}

int MemoryFileSystem::open(std::string_view name, FileMode mode, int* handle) {
  std::string key = key_of(name);
  auto it = files_.find(key);
  if (it == files_.end()) {
    if (directories_.count(key) != 0) return dos_access_denied;
    return parent_missing(key) ? dos_path_not_found : dos_file_not_found;
  }
  if (mode != FileMode::read_only && (it->second.attributes & attr_read_only) != 0) {
    return dos_access_denied;
  }
  return new_handle(key, mode, handle);
}

int MemoryFileSystem::create(std::string_view name, int* handle) {
  std::string key = key_of(name);
  if (parent_missing(key)) return dos_path_not_found;
  auto it = files_.find(key);
  if (it != files_.end() && (it->second.attributes & attr_read_only) != 0) {
    return dos_access_denied;
  }
  // The entry is made before the handle, since new_handle copies the identity from it.
  if (it == files_.end()) files_[key] = Entry{{}, attr_archive, next_identity_++};
  int error = new_handle(key, FileMode::read_write, handle);
  // Emptying waits until a handle is granted, so an existing file keeps its bytes when the handle
  // limit refuses the call. It also keeps its identity, being the same file with new contents.
  if (error == dos_ok) {
    files_[key].data.clear();
    files_[key].attributes = attr_archive;
  }
  return error;
}

int MemoryFileSystem::create_new(std::string_view name, int* handle) {
  if (files_.count(key_of(name)) != 0) return dos_file_exists;
  return create(name, handle);
}

// Reading at or past the end is no error: it gives dos_ok with *got 0. With 10 bytes, position 8
// and count 5, it gives 2 bytes and leaves the position at 10.
int MemoryFileSystem::read(int handle, void* buffer, std::size_t count, std::size_t* got) {
  *got = 0;
  auto it = open_.find(handle);
  if (it == open_.end()) return dos_access_denied;
  if (it->second.mode == FileMode::write_only) return dos_access_denied;
  auto file = files_.find(it->second.key);
  if (file == files_.end()) return dos_read_past_end;  // deleted while open
  const std::string& data = file->second.data;
  // A seek may have gone past the end; without this test the unsigned subtraction would wrap to a
  // huge count.
  if (it->second.position < data.size()) {
    *got = std::min<std::size_t>(count, data.size() - it->second.position);
    std::memcpy(buffer, data.data() + it->second.position, *got);
  }
  it->second.position += *got;
  return dos_ok;
}

// A full disk shows as a short count with dos_ok, so callers must compare *put with count. With 3
// bytes of space left, a write of 10 stores 3 and later writes store 0. Overwritten bytes use up
// space as well as added ones.
int MemoryFileSystem::write(int handle, const void* data, std::size_t count, std::size_t* put) {
  *put = 0;
  auto it = open_.find(handle);
  if (it == open_.end() || it->second.mode == FileMode::read_only) return dos_access_denied;
  std::string& bytes = files_[it->second.key].data;
  std::size_t allowed = count;
  if (space_left_ >= 0)
    allowed = std::min<std::size_t>(count, static_cast<std::size_t>(space_left_));
  // Growth starts from the position, so a write after a seek past the end leaves zero bytes in the
  // gap.
  if (bytes.size() < it->second.position + allowed) bytes.resize(it->second.position + allowed);
  std::memcpy(bytes.data() + it->second.position, data, allowed);
  it->second.position += allowed;
  if (space_left_ >= 0) space_left_ -= static_cast<long>(allowed);
  *put = allowed;
  return dos_ok;
}

int MemoryFileSystem::seek(int handle, std::uint64_t position) {
  auto it = open_.find(handle);
  if (it == open_.end()) return dos_access_denied;
  // Positions past the end are accepted; the file grows only when something is written there.
  it->second.position = position;
  return dos_ok;
}

int MemoryFileSystem::position(int handle, std::uint64_t* position) {
  auto it = open_.find(handle);
  if (it == open_.end()) return dos_access_denied;
  *position = it->second.position;
  return dos_ok;
}

int MemoryFileSystem::size(int handle, std::uint64_t* size) {
  auto it = open_.find(handle);
  if (it == open_.end()) return dos_access_denied;
  auto file = files_.find(it->second.key);
  *size = file == files_.end() ? 0 : file->second.data.size();
  return dos_ok;
}

// Works in both directions: a larger size extends the file with zero bytes. The handle's position
// does not move.
int MemoryFileSystem::truncate(int handle, std::uint64_t size) {
  auto it = open_.find(handle);
  if (it == open_.end() || it->second.mode == FileMode::read_only) return dos_access_denied;
  files_[it->second.key].data.resize(size);
  return dos_ok;
}

// Only checks that the handle is open. Nothing is recorded, so two handles can lock the same file
// and neither sees a conflict.
int MemoryFileSystem::lock(int handle) {
  return open_.count(handle) ? dos_ok : dos_access_denied;
}
int MemoryFileSystem::unlock(int handle) {
  return lock(handle);
}
int MemoryFileSystem::sync(int handle) {
  return lock(handle);
}

int MemoryFileSystem::close(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return dos_access_denied;
  // A scratch file has no name to keep it.
  if (it->second.key.rfind("<scratch ", 0) == 0) files_.erase(it->second.key);
  open_.erase(it);
  return dos_ok;
}

// Compares the identity from opening with that of the file now under the name. After a replace, a
// handle on the old file gets false, although its reads already give the new contents.
int MemoryFileSystem::same_file(int handle, std::string_view name, bool* same) {
  auto it = open_.find(handle);
  if (it == open_.end()) return dos_access_denied;
  auto file = files_.find(key_of(name));
  *same = file != files_.end() && file->second.identity == it->second.identity;
  return dos_ok;
}

int MemoryFileSystem::create_replacement(int handle, std::string_view name, int* replacement) {
  auto it = open_.find(handle);
  auto file = files_.find(key_of(name));
  if (it == open_.end() || file == files_.end()) return dos_access_denied;
  if (refuse_new_files_) return dos_access_denied;
  const std::string key = replacement_key(file->first);
  // The copy starts empty with the original's attributes and its own identity, so once in place it
  // counts as another file.
  files_[key] = Entry{{}, file->second.attributes, next_identity_++};
  return new_handle(key, FileMode::read_write, replacement);
}

// Puts the finished copy under the name and closes its handle too, so the caller must not close it
// again. The map keeps the iterator made valid even when the assignment adds a new name.
int MemoryFileSystem::replace(int replacement, std::string_view name) {
  auto it = open_.find(replacement);
  if (it == open_.end()) return dos_access_denied;
  auto made = files_.find(it->second.key);
  if (made == files_.end()) return dos_access_denied;
  // The readers of the old file read the new one from here on: unlike Linux, the files in memory
  // keep no contents for a name that has gone.
  files_[key_of(name)] = made->second;
  files_.erase(made);
  open_.erase(it);
  ++replacements_;
  return dos_ok;
}

// Removes the unfinished copy and closes its handle in one call; the file it was meant for is not
// touched.
int MemoryFileSystem::discard_replacement(int replacement, std::string_view) {
  auto it = open_.find(replacement);
  if (it == open_.end()) return dos_access_denied;
  files_.erase(it->second.key);
  open_.erase(it);
  return dos_ok;
}

int MemoryFileSystem::create_scratch(std::string_view, int* handle) {
  if (refuse_new_files_) return dos_access_denied;
  // The lower-case letters keep scratch files out of reach by name, since key_of turns each name
  // it is given into upper case.
  const std::string key = "<scratch " + std::to_string(++scratches_) + ">";
  files_[key] = Entry{{}, attr_archive, next_identity_++};
  const int error = new_handle(key, FileMode::read_write, handle);
  // Without a handle no close would ever remove the entry, so it is taken out here.
  if (error != dos_ok) files_.erase(key);
  return error;
}

int MemoryFileSystem::find(std::string_view name, std::uint8_t* attributes) {
  std::string key = key_of(name);
  auto it = files_.find(key);
  if (it != files_.end()) {
    *attributes = it->second.attributes;
    return dos_ok;
  }
  if (directories_.count(key) != 0) {
    *attributes = attr_directory;
    return dos_ok;
  }
  return parent_missing(key) ? dos_path_not_found : dos_file_not_found;
}

std::string MemoryFileSystem::host_path(std::string_view name) {
  return key_of(name);
}

int MemoryFileSystem::rename(std::string_view from, std::string_view to) {
  const std::string old_key = key_of(from);
  const std::string new_key = key_of(to);
  auto it = files_.find(old_key);
  if (it == files_.end()) return parent_missing(old_key) ? dos_path_not_found : dos_file_not_found;
  if (parent_missing(new_key)) return dos_path_not_found;
  if (directories_.count(new_key) != 0) return dos_access_denied;
  // A change of case alone, as "a.txt" to "A.TXT", gives equal keys; going on would move the entry
  // onto itself and then erase it.
  if (old_key == new_key) return dos_ok;
  files_[new_key] = std::move(it->second);
  files_.erase(old_key);
  // Handles refer to files by key, so those on the old name are given the new one; their positions
  // stay.
  for (auto& [handle, open] : open_) {
    if (open.key == old_key) open.key = new_key;
  }
  return dos_ok;
}

int MemoryFileSystem::erase(std::string_view name) {
  const std::string key = key_of(name);
  // Handles on the file stay open: a read through one then gives dos_read_past_end, and size gives
  // 0.
  if (files_.erase(key) != 0) return dos_ok;
  if (directories_.count(key) != 0) return dos_access_denied;
  return parent_missing(key) ? dos_path_not_found : dos_file_not_found;
}

}  // namespace sonavex
