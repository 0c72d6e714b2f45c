#pragma once
// The data file as the sysop's tool changes it while doors run. A change is never made in the
// file itself, where a door reading it (without a lock) or a kill half-way could meet it half
// done: the tool writes the whole new file beside it and puts it in the old one's place in one
// step (file_replace), holding the lock that doors, converters and the tool take to append from
// before it reads the old file until the new one is in place. Stopped at any moment, the data
// file is the old one untouched or the whole new one; an append made meanwhile is in it either
// way (it waited for the lock, and was made to the file then in place); a door reading the old
// file goes on reading it, whole and as it was.

#include <cstdint>
#include <vector>

#include "app/review_record.h"
#include "platform/pc/dos_file.h"

namespace sonavex {

// Every whole record of the open data file, oldest first; a trailing fragment is no record.
std::vector<AlbumReview> review_store_read_all(DosFile& file);

struct ReviewDeletion {
  std::uint64_t records = 0;           // whole records the file held before
  bool done = false;                   // false: nothing changed (see error)
  int error = dos_ok;                  // not done: dos_ok when a number was out of range, else
                                       // the new file could not be made (file_failure_detail)
  std::vector<std::uint64_t> numbers;  // the numbers deleted (from 1), ascending, each once
  std::vector<AlbumReview> deleted;    // their records, in the same order
};

// Deletes the reviews of the given numbers (from 1; a number given twice counts once) from the
// data file opened for reading and writing: the records kept, byte for byte and in their order,
// go into a new data file that takes the old one's place, a trailing fragment left out. A number
// out of range, or a new file that cannot be made, changes nothing. Other failures end the
// program with their run-time error, the data file unchanged.
ReviewDeletion review_store_delete(DosFile& file, std::vector<std::uint64_t> numbers);

struct ReviewAppending {
  std::uint64_t records = 0;  // whole records the file held before
  int error = dos_ok;         // the new file could not be made (file_failure_detail); nothing
                              // changed
};

// Appends the whole records of staged (encoded records from its start) to the data file opened
// for reading and writing, all or nothing: a new data file of the old one's whole records and
// then staged's takes its place. Other failures end the program with their run-time error, the
// data file unchanged.
ReviewAppending review_store_append_staged(DosFile& file, DosFile& staged);

}  // namespace sonavex
