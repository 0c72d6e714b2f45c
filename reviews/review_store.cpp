#include "reviews/review_store.h"

#include <algorithm>

namespace sonavex {
namespace {

// Whole records a copy moves with one read and one write (330 KB): the copy of a file of any
// size takes this much memory.
constexpr std::uint64_t records_a_copy = 1024;

AlbumReview decoded(const std::uint8_t* bytes) {
  ReviewBytes record{};
  std::copy_n(bytes, record.size(), record.begin());
  return review_decode(record);
}

// Copies count whole records of from, from record first on, to the end of to, byte for byte.
void copy_records(DosFile& from, std::uint64_t first, std::uint64_t count, DosFile& to,
                  std::vector<std::uint8_t>& buffer) {
  file_seek(from, first * review_record_size);
  while (count > 0) {
    const std::uint64_t records = std::min(count, records_a_copy);
    buffer.resize(records * review_record_size);
    file_read_exact(from, buffer.data(), buffer.size());
    file_write_exact(to, buffer.data(), buffer.size());
    count -= records;
  }
}

// Copies the first records whole records of from but those of the numbers dropped (from 1,
// ascending, each in range) to the end of to, in their order; the records dropped go into
// *taken when it is given.
void copy_kept(DosFile& from, std::uint64_t records, const std::vector<std::uint64_t>& dropped,
               DosFile& to, std::vector<AlbumReview>* taken) {
  std::vector<std::uint8_t> buffer;
  std::uint64_t next = 0;  // the first record not yet copied
  for (const std::uint64_t number : dropped) {
    copy_records(from, next, number - 1 - next, to, buffer);
    if (taken != nullptr) {
      ReviewBytes record{};
      file_read_exact(from, record.data(), record.size());
      taken->push_back(review_decode(record));
    }
    next = number;
  }
  copy_records(from, next, records - next, to, buffer);
}

// The new data file while it is written: removed when the program ends before it is in place
// (a full disk), so that it does not take the room until the next replacement.
struct Replacement {
  DosFile file;
  ~Replacement() { file_discard_replacement(file, review_file_name); }
};

}  // namespace

std::uint64_t review_store_lock(DosFile& file, FileMode mode) {
  file_lock_named(file, review_file_name, mode);
  return file_size(file) / review_record_size;
}

std::vector<AlbumReview> review_store_read_locked(DosFile& file, std::uint64_t records) {
  std::vector<std::uint8_t> bytes(records * review_record_size);
  file_seek(file, 0);
  file_read_exact(file, bytes.data(), bytes.size());
  std::vector<AlbumReview> reviews;
  reviews.reserve(records);
  for (std::uint64_t i = 0; i < records; ++i) {
    reviews.push_back(decoded(bytes.data() + i * review_record_size));
  }
  return reviews;
}

std::vector<AlbumReview> review_store_read_all(DosFile& file) {
  // Under the lock, so that no append is half-way; the file read is the one the name leads to.
  const std::uint64_t records = review_store_lock(file, FileMode::read_only);
  std::vector<AlbumReview> reviews = review_store_read_locked(file, records);
  file_unlock(file);
  return reviews;
}

ReviewDeletion review_store_delete(DosFile& file, std::vector<std::uint64_t> numbers) {
  const std::uint64_t records = review_store_lock(file, FileMode::read_write);
  ReviewDeletion result = review_store_delete_locked(file, records, std::move(numbers));
  file_unlock(file);
  return result;
}

ReviewDeletion review_store_delete_locked(DosFile& file, std::uint64_t records,
                                          std::vector<std::uint64_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  ReviewDeletion result;
  result.records = records;
  if (numbers.empty() || numbers.front() == 0 || numbers.back() > result.records) return result;
  Replacement replacement;
  result.error = file_try_create_replacement(file, review_file_name, &replacement.file);
  if (result.error != dos_ok) return result;
  copy_kept(file, result.records, numbers, replacement.file, &result.deleted);
  file_replace(replacement.file, review_file_name);
  result.done = true;
  result.numbers = std::move(numbers);
  return result;
}

ReviewAppending review_store_append_staged(DosFile& file, DosFile& staged) {
  ReviewAppending result;
  result.records = review_store_lock(file, FileMode::read_write);
  Replacement replacement;
  result.error = file_try_create_replacement(file, review_file_name, &replacement.file);
  if (result.error != dos_ok) {
    file_unlock(file);
    return result;
  }
  std::vector<std::uint8_t> buffer;
  copy_records(file, 0, result.records, replacement.file, buffer);
  copy_records(staged, 0, file_size(staged) / review_record_size, replacement.file, buffer);
  file_replace(replacement.file, review_file_name);
  file_unlock(file);
  return result;
}

int review_store_rewrite_locked(DosFile& file, std::uint64_t records,
                                const std::vector<std::uint64_t>& dropped,
                                const std::vector<std::uint8_t>& appended) {
  Replacement replacement;
  const int error = file_try_create_replacement(file, review_file_name, &replacement.file);
  if (error != dos_ok) return error;
  copy_kept(file, records, dropped, replacement.file, nullptr);
  const std::size_t whole = appended.size() / review_record_size * review_record_size;
  if (whole > 0) file_write_exact(replacement.file, appended.data(), whole);
  file_replace(replacement.file, review_file_name);
  return dos_ok;
}

}  // namespace sonavex
