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

#include "platform/pc/dos_file.h"

#include "app/review_record.h"

namespace sonavex {

// Every whole record of the open data file, oldest first; a trailing fragment is no record.
std::vector<AlbumReview> review_store_read_all(DosFile& file);

// The steps of the operations here, for a caller that keeps files of its own in step with the
// data file while it holds the lock (the network state): review_store_lock takes the lock of the
// file the name leads to now (file is opened again in mode when another program has put a new
// one in its place) and gives its whole records; the _locked operations then work with the lock
// held and leave it held; file_unlock lets it go.
std::uint64_t review_store_lock(DosFile& file, FileMode mode);
// The first records whole records of the locked data file, oldest first.
std::vector<AlbumReview> review_store_read_locked(DosFile& file, std::uint64_t records);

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
// review_store_delete with the lock held (records: review_store_lock's count).
ReviewDeletion review_store_delete_locked(DosFile& file, std::uint64_t records,
                                          std::vector<std::uint64_t> numbers);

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

// With the lock held: a new data file of the records kept (every whole record but those of the
// numbers dropped, from 1, ascending, each in range) and then the encoded records of appended
// takes the data file's place, all or nothing. Gives dos_ok, or the error of a new file that
// could not be made (nothing changed); other failures end the program, the data file unchanged.
int review_store_rewrite_locked(DosFile& file, std::uint64_t records,
                                const std::vector<std::uint64_t>& dropped,
                                const std::vector<std::uint8_t>& appended);

}  // namespace sonavex
