#pragma once
// The review record and the data file of reviews, "sonavex.dat": a headerless sequence of
// 330-byte records, oldest first, shared by every node of the BBS and by the converter.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pc/dos_file.h"
#include "platform/pc/fixed_string.h"

namespace sonavex {

struct AlbumReview {
  FixedString<40> title;
  FixedString<40> artist;
  FixedString<20> label;
  FixedString<4> year;
  FixedString<20> category;
  FixedString<10> rating;
  FixedString<76> comment_line_1;
  FixedString<76> comment_line_2;
  FixedString<35> entered_by;
  bool operator==(const AlbumReview&) const = default;
};

constexpr std::size_t review_record_size = 330;
using ReviewBytes = std::array<std::uint8_t, review_record_size>;
constexpr std::string_view review_file_name = "sonavex.dat";

// The record as the file holds it: nine length-prefixed fields at their offsets.
ReviewBytes review_encode(const AlbumReview& review);
// The record from its file bytes; a length byte above a field's capacity is taken as full.
AlbumReview review_decode(const ReviewBytes& bytes);

// True when a directory search finds an ordinary file of that name (normal, read-only or
// archive; no directory, hidden or system entry).
bool file_exists(std::string_view name);
// The review a new data file starts with.
AlbumReview seed_review();
// Creates the data file holding the seed review. Leaves a data file that another node has just
// created alone. Failures end the program with their run-time error code.
void write_seed_review();
// Whether a review could be appended to the data file now: dos_ok when it is missing or may be
// opened for writing, else the run-time error code an append would end with (the file's reason
// then in file_failure_detail). Nothing is written.
int review_file_check_writable();
// Appends review to the existing data file (over a trailing fragment), on disk when it returns.
// Failures end the program with their run-time error code (2 when the file is gone).
void append_review(const AlbumReview& review);

// Creates the data file empty when no file of its name exists and gives true with it open in
// *file; gives false when one exists already (another node may just have created it). A name
// held by a directory, hidden or system entry is run-time error 5; other failures end the
// program with their code.
bool create_review_file(DosFile* file);
// Writes review at the end of the open data file (330 x the whole records in it) under an
// exclusive lock, and puts it on disk before the lock goes. When the review tool has put a new
// data file in the place of the open one meanwhile, file is the new one afterwards, and the
// review is in it. Failures end the program.
void append_review_to(DosFile& file, const AlbumReview& review);
// Appends whole encoded records (a multiple of 330 bytes) as append_review_to appends one: under
// one exclusive lock, after the last whole record, synced before the lock is let go.
void append_review_records(DosFile& file, const std::uint8_t* bytes, std::size_t count);

// Reading the data file from its first record to its last whole one, up to 64 whole records
// with one read: a list or search of the whole file costs a few calls per 64 reviews.
struct ReviewReader {
  DosFile file;
  std::vector<std::uint8_t> ahead;  // records read from the file and not yet taken
  std::size_t next = 0;             // offset in ahead of the next record
};
// Opens the data file at record 0 for reading only, so a read-only data file can be read.
// Failures end the program with their run-time error code.
ReviewReader open_review_reader();
// True when no whole record is left to read: a trailing fragment is no record.
bool review_reader_at_end(ReviewReader& reader);
// Reads the next record; a short read is run-time error 100.
AlbumReview read_next_review(ReviewReader& reader);
void close_review_reader(ReviewReader& reader);

}  // namespace sonavex
