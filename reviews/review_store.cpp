#include "reviews/review_store.h"

#include <algorithm>

namespace sonavex {
namespace {

// The record at index in the bytes read from the file.
AlbumReview record_at(const std::vector<std::uint8_t>& bytes, std::uint64_t index) {
  ReviewBytes record{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(index * review_record_size),
              review_record_size, record.begin());
  return review_decode(record);
}

// The whole records from record first to the end, read at the current lock.
std::vector<std::uint8_t> read_records(DosFile& file, std::uint64_t first, std::uint64_t end) {
  std::vector<std::uint8_t> bytes((end - first) * review_record_size);
  file_seek(file, first * review_record_size);
  file_read_exact(file, bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

std::vector<AlbumReview> review_store_read_all(DosFile& file) {
  file_lock(file);
  const std::uint64_t records = file_size(file) / review_record_size;
  const std::vector<std::uint8_t> bytes = read_records(file, 0, records);
  file_unlock(file);
  std::vector<AlbumReview> reviews;
  reviews.reserve(records);
  for (std::uint64_t i = 0; i < records; ++i) reviews.push_back(record_at(bytes, i));
  return reviews;
}

void review_store_append(DosFile& file, const std::vector<AlbumReview>& reviews) {
  if (reviews.empty()) return;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(reviews.size() * review_record_size);
  for (const AlbumReview& review : reviews) {
    const ReviewBytes record = review_encode(review);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  // One write and one sync for the lot: the doors wait for the lock once, not once a review.
  append_review_records(file, bytes.data(), bytes.size());
}

ReviewDeletion review_store_delete(DosFile& file, std::vector<std::uint64_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  ReviewDeletion result;
  file_lock(file);
  result.records = file_size(file) / review_record_size;
  if (numbers.empty() || numbers.front() == 0 || numbers.back() > result.records) {
    file_unlock(file);
    return result;
  }
  // Records before the first deleted one stay where they are; from it on, the file is read
  // once and the records kept are written back one place down for each deleted before them.
  const std::uint64_t first = numbers.front() - 1;
  const std::vector<std::uint8_t> tail = read_records(file, first, result.records);
  std::vector<std::uint8_t> kept;
  kept.reserve(tail.size());
  std::size_t next_deleted = 0;
  for (std::uint64_t index = first; index < result.records; ++index) {
    const auto at =
        tail.begin() + static_cast<std::ptrdiff_t>((index - first) * review_record_size);
    if (next_deleted < numbers.size() && numbers[next_deleted] == index + 1) {
      result.deleted.push_back(record_at(tail, index - first));
      ++next_deleted;
      continue;
    }
    kept.insert(kept.end(), at, at + static_cast<std::ptrdiff_t>(review_record_size));
  }
  // Written front to back, every record lands at or before where it stood, over one already
  // copied or deleted: stopped at any byte, the file still holds each kept record whole.
  file_seek(file, first * review_record_size);
  if (!kept.empty()) file_write_exact(file, kept.data(), kept.size());
  file_sync(file);
  // The cut also drops a trailing fragment, which is no record.
  file_truncate(file, first * review_record_size + kept.size());
  file_sync(file);
  file_unlock(file);
  result.done = true;
  result.numbers = std::move(numbers);
  return result;
}

}  // namespace sonavex
