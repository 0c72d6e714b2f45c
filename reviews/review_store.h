#pragma once
// The data file as the sysop's tool changes it while doors run: every operation holds the
// exclusive lock that the door's and the converter's appends take, for its whole span.

#include <cstdint>
#include <vector>

#include "app/review_record.h"
#include "platform/pc/dos_file.h"

namespace sonavex {

// Every whole record of the open data file, oldest first; a trailing fragment is no record.
// Read under the lock, so the copy is never one a delete is half-way through moving.
std::vector<AlbumReview> review_store_read_all(DosFile& file);

// Writes reviews with one write at 330 x the whole records in the file (over a fragment), and
// puts them on disk before the lock goes. Failures end the program with their run-time error.
void review_store_append(DosFile& file, const std::vector<AlbumReview>& reviews);

struct ReviewDeletion {
  std::uint64_t records = 0;           // whole records the file held before
  bool done = false;                   // false: a number was out of range and nothing changed
  std::vector<std::uint64_t> numbers;  // the numbers deleted (from 1), ascending, each once
  std::vector<AlbumReview> deleted;    // their records, in the same order
};

// Deletes the reviews of the given numbers (from 1; a number given twice counts once) from the
// file opened for reading and writing. The later records move down in place, byte for byte, and
// the file is cut after the last: the same file stays, so the doors holding it open go on
// with it. A number out of range deletes nothing. Failures end the program with their run-time
// error; a delete stopped half-way leaves every kept record whole, some of them twice.
ReviewDeletion review_store_delete(DosFile& file, std::vector<std::uint64_t> numbers);

}  // namespace sonavex
