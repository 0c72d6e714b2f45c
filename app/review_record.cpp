#include "app/review_record.h"

#include <algorithm>

namespace sonavex {
namespace {

// Whole records a reader takes with one read (21 KB).
constexpr std::uint64_t records_ahead = 64;

// Field offsets in the record, nothing between the fields.
constexpr std::size_t offset_title = 0;
constexpr std::size_t offset_artist = 41;
constexpr std::size_t offset_label = 82;
constexpr std::size_t offset_year = 103;
constexpr std::size_t offset_category = 108;
constexpr std::size_t offset_rating = 129;
constexpr std::size_t offset_comment_line_1 = 140;
constexpr std::size_t offset_comment_line_2 = 217;
constexpr std::size_t offset_entered_by = 294;

// The bytes a field takes in the file: its length byte and its capacity of characters.
template <typename Field>
constexpr std::size_t bytes_of = Field::capacity + 1;
static_assert(offset_artist == offset_title + bytes_of<decltype(AlbumReview::title)>);
static_assert(offset_label == offset_artist + bytes_of<decltype(AlbumReview::artist)>);
static_assert(offset_year == offset_label + bytes_of<decltype(AlbumReview::label)>);
static_assert(offset_category == offset_year + bytes_of<decltype(AlbumReview::year)>);
static_assert(offset_rating == offset_category + bytes_of<decltype(AlbumReview::category)>);
static_assert(offset_comment_line_1 == offset_rating + bytes_of<decltype(AlbumReview::rating)>);
static_assert(offset_comment_line_2 ==
              offset_comment_line_1 + bytes_of<decltype(AlbumReview::comment_line_1)>);
static_assert(offset_entered_by ==
              offset_comment_line_2 + bytes_of<decltype(AlbumReview::comment_line_2)>);
static_assert(review_record_size ==
              offset_entered_by + bytes_of<decltype(AlbumReview::entered_by)>);

}  // namespace

AlbumReview seed_review() {
  AlbumReview seed;
  seed.title = "Lanterns Over the Tidal Basin";
  seed.artist = "The Marrow Cartographers";
  seed.label = "Driftwood Sound";
  seed.year = "1990";
  seed.category = "Progressive";
  seed.rating = "Excellent";
  seed.comment_line_1 = "The first review of the database: long suites, odd metres and a mellotron";
  seed.comment_line_2 = "that never sleeps. Enter your own reviews from the main menu!";
  seed.entered_by = "KESTRA! Tessmark";
  return seed;
}

ReviewBytes review_encode(const AlbumReview& review) {
  ReviewBytes bytes{};
  review.title.encode(bytes.data() + offset_title);
  review.artist.encode(bytes.data() + offset_artist);
  review.label.encode(bytes.data() + offset_label);
  review.year.encode(bytes.data() + offset_year);
  review.category.encode(bytes.data() + offset_category);
  review.rating.encode(bytes.data() + offset_rating);
  review.comment_line_1.encode(bytes.data() + offset_comment_line_1);
  review.comment_line_2.encode(bytes.data() + offset_comment_line_2);
  review.entered_by.encode(bytes.data() + offset_entered_by);
  return bytes;
}

AlbumReview review_decode(const ReviewBytes& bytes) {
  AlbumReview review;
  review.title.decode(bytes.data() + offset_title);
  review.artist.decode(bytes.data() + offset_artist);
  review.label.decode(bytes.data() + offset_label);
  review.year.decode(bytes.data() + offset_year);
  review.category.decode(bytes.data() + offset_category);
  review.rating.decode(bytes.data() + offset_rating);
  review.comment_line_1.decode(bytes.data() + offset_comment_line_1);
  review.comment_line_2.decode(bytes.data() + offset_comment_line_2);
  review.entered_by.decode(bytes.data() + offset_entered_by);
  return review;
}

bool file_exists(std::string_view name) {
  std::uint8_t attributes = 0;
  if (file_find(name, &attributes) != dos_ok) return false;
  return (attributes & (attr_hidden | attr_system | attr_volume | attr_directory)) == 0;
}

bool create_review_file(DosFile* file) {
  // Created only when missing: on a multi-node BBS a second door starting at the same moment
  // must not truncate the file (and a review) that the first has just created.
  int error = file_try_create_new(review_file_name, file);
  if (error == dos_ok) return true;
  if (error != dos_file_exists) file_fail(error);
  // The name is taken by something that is no ordinary file: it cannot be opened as data.
  if (!file_exists(review_file_name)) {
    std::uint8_t attributes = 0;
    const bool directory =
        file_find(review_file_name, &attributes) == dos_ok && (attributes & attr_directory) != 0;
    file_runtime_error(dos_access_denied, review_file_name,
                       directory ? "Is a directory" : "Not an ordinary file");
  }
  return false;
}

void append_review_records(DosFile& file, const std::uint8_t* bytes, std::size_t count) {
  // The size is read and the records written under one exclusive lock, so two nodes appending
  // at once never take the same end. The lock is that of the file the name leads to now: the
  // sysop's review tool puts a new file in its place under the lock, and a review written to the
  // old one would be lost. A trailing fragment is no record: the write covers it.
  file_lock_named(file, review_file_name, FileMode::read_write);
  const std::uint64_t records = file_size(file) / review_record_size;
  file_seek(file, records * review_record_size);
  file_write_exact(file, bytes, count);
  file_sync(file);
  file_unlock(file);
}

void append_review_to(DosFile& file, const AlbumReview& review) {
  const ReviewBytes bytes = review_encode(review);
  append_review_records(file, bytes.data(), bytes.size());
}

void write_seed_review() {
  DosFile file;
  if (!create_review_file(&file)) return;
  // Another node may already have appended to the new file; the seed then follows its review.
  append_review_to(file, seed_review());
  file_close(file);
}

int review_file_check_writable() {
  if (!file_exists(review_file_name)) return dos_ok;
  DosFile file;
  const int error = file_try_open(review_file_name, FileMode::read_write, &file);
  if (error == dos_ok) file_close(file);
  return error;
}

void append_review(const AlbumReview& review) {
  DosFile file = file_open(review_file_name, FileMode::read_write);
  append_review_to(file, review);
  file_close(file);
}

ReviewReader open_review_reader() {
  // Reading needs no write access: a data file the BBS's user may only read is still shown.
  return ReviewReader{file_open(review_file_name, FileMode::read_only), {}, 0};
}

namespace {

// Takes up to records_ahead whole records from the reader's position; false when the file holds
// none there. Once the records read ahead are taken the file is read again, so a review another
// node appends meanwhile is read as well; a record counts only once the file holds all of its
// bytes (a fragment is read again later). When the sysop's review tool puts a new file in the
// name's place (a delete, an import), the reading goes on with the file it opened, which nobody
// changes any more: the next reading opens the new one.
bool read_ahead(ReviewReader& reader) {
  const std::uint64_t position = file_position(reader.file);
  reader.ahead.resize(review_record_size * records_ahead);
  const std::size_t got = file_read(reader.file, reader.ahead.data(), reader.ahead.size());
  const std::size_t whole = got / review_record_size * review_record_size;
  if (whole != got) file_seek(reader.file, position + whole);
  reader.ahead.resize(whole);
  reader.next = 0;
  return whole > 0;
}

}  // namespace

bool review_reader_at_end(ReviewReader& reader) {
  if (reader.next < reader.ahead.size()) return false;
  return !read_ahead(reader);
}

AlbumReview read_next_review(ReviewReader& reader) {
  // A read at the end is run-time error 100, as a read past the end of a file of records is.
  if (reader.next >= reader.ahead.size() && !read_ahead(reader)) {
    file_runtime_error(dos_read_past_end, review_file_name, "read past the last review");
  }
  ReviewBytes bytes{};
  std::copy_n(reader.ahead.begin() + static_cast<std::ptrdiff_t>(reader.next), bytes.size(),
              bytes.begin());
  reader.next += bytes.size();
  return review_decode(bytes);
}

void close_review_reader(ReviewReader& reader) {
  file_close(reader.file);
}

}  // namespace sonavex
