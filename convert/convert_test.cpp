/*
 * Feeds version-1 text files to the converter on a simulated machine and checks the records that
 * end up in sonavex.dat, the exit code, the screen and the event log. The fixture stores the input
 * as OLD.DAT, runs the conversion and decodes the output back into lists of nine strings, which
 * compare directly with lists built from the same tag as the input. Most tests call the conversion
 * directly; the later ones also go through the whole program, with its typed file name. Since the
 * converter appends, the output of one run stays for the next unless the files are cleared.
 */
#include "convert/convert.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc/event_log.h"
#include "platform/pc/keyboard.h"

#include "platform/testing/test_machine.h"

#include "app/review_record.h"

namespace sonavex {
namespace {

using Fields = std::vector<std::string>;

// The order is that of the lines in the version-1 file, so the tests can index by line: 0 is the
// title, 6 the first comment line, 8 the reviewer.
Fields fields_of(const AlbumReview& r) {
  return {r.title.str(),          r.artist.str(),         r.label.str(),
          r.year.str(),           r.category.str(),       r.rating.str(),
          r.comment_line_1.str(), r.comment_line_2.str(), r.entered_by.str()};
}

// Nine lines of one review, each ended by CR LF.
std::string group(const std::string& tag) {
  // With a tag of one character each line is 4 bytes ("a1" and CR LF) and the group 36. The cases
  // below cut it by that measure: substr(4) drops the first line, substr(0, 32) keeps the first
  // eight, and substr(0, 24) with substr(28) replaces the seventh.
  std::string text;
  for (int line = 1; line <= 9; ++line) text += tag + std::to_string(line) + "\r\n";
  return text;
}

std::string blank_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\r\n";
  return text;
}

// What group(tag) should become once converted: the same nine texts without their line ends.
Fields group_fields(const std::string& tag) {
  Fields fields;
  for (int line = 1; line <= 9; ++line) fields.push_back(tag + std::to_string(line));
  return fields;
}

class ConvertTest : public ::testing::Test {
 protected:
  // Gives the exit code, 0 when the conversion simply returns. The file is stored in upper case
  // and opened in lower case, so the lookup has to ignore case, as DOS does.
  int convert(const std::string& version1) {
    machine.files.put("OLD.DAT", version1);
    return machine.run([] { convert_version1_file("old.dat"); });
  }

  // Decodes whole records only; a shorter piece at the end is left out without a sign. Tests that
  // care about such a piece check the file size as well.
  std::vector<Fields> stored() const {
    const std::string bytes = machine.files.get("sonavex.dat");
    std::vector<Fields> records;
    for (std::size_t at = 0; at + review_record_size <= bytes.size(); at += review_record_size) {
      ReviewBytes record{};
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), review_record_size,
                  record.begin());
      records.push_back(fields_of(review_decode(record)));
    }
    return records;
  }

  TestMachine machine;
};

TEST_F(ConvertTest, NineLinesMakeOneReview) {
  const Fields empty(9, "");
  Fields cut_short = {"c1", "c2", "c3", "", "", "", "", "", ""};
  Fields long_title = group_fields("L");
  // The title field keeps 40 characters, so the 50 given below lose their last ten; in the same
  // way 76 of the 300 characters of the long comment line remain.
  long_title[0] = std::string(40, 'T');
  // Control characters (an escape sequence that would reach every caller who pages through the
  // reviews) become '.'; code page 437 letters above 127 stay.
  const std::string raw_title = "\x01\x1b[1;31m\x80\xe9\xff\t\x7f";
  Fields raw_bytes = group_fields("R");
  raw_bytes[0] = "..[1;31m\x80\xe9\xff..";
  Fields raw_entered = group_fields("E");
  // Only the three control bytes are replaced, one '.' each, so the text keeps its length and the
  // rest of the sequences stays as harmless letters.
  raw_entered[8] = "Evil.[2JUser.]0;PWNED.";
  Fields long_comment = group_fields("C");
  long_comment[6] = std::string(76, 'k');
  struct Case {
    const char* name;
    std::string version1;
    std::vector<Fields> records;
  };
  // Blank lines count by whether they fill a group: nine of them between reviews are all present
  // and give an empty record, while one or two after the last review are a cut-short group with
  // nothing in it and give none. Ctrl-Z ends the text wherever it stands.
  const Case cases[] = {
      {"18 lines", group("a") + group("b"), {group_fields("a"), group_fields("b")}},
      {"a blank 19th line",
       group("a") + group("b") + "\r\n",
       {group_fields("a"), group_fields("b")}},
      {"two blank lines after",
       group("a") + group("b") + "\r\n\r\n",
       {group_fields("a"), group_fields("b")}},
      {"12 lines", group("a") + "c1\r\nc2\r\nc3\r\n", {group_fields("a"), cut_short}},
      {"12 lines, the last without line end",
       group("a") + "c1\r\nc2\r\nc3",
       {group_fields("a"), cut_short}},
      {"an empty file", "", {}},
      {"only Ctrl-Z", "\x1a", {}},
      {"a closing Ctrl-Z", group("a") + "\x1a", {group_fields("a")}},
      {"text after Ctrl-Z", group("a") + "\x1a" + group("b"), {group_fields("a")}},
      {"nine blank lines between reviews",
       group("a") + blank_lines(9) + group("b"),
       {group_fields("a"), empty, group_fields("b")}},
      {"a title of 50 characters",
       std::string(50, 'T') + "\r\n" + group("L").substr(4),
       {long_title}},
      {"bytes above 127 and control characters",
       raw_title + "\r\n" + group("R").substr(4),
       {raw_bytes}},
      {"an escape sequence in the reviewer",
       group("E").substr(0, 32) + "Evil\x1b[2JUser\x1b]0;PWNED\x07\r\n",
       {raw_entered}},
      {"a comment line of 300 characters",
       group("C").substr(0, 24) + std::string(300, 'k') + "\r\n" + group("C").substr(28),
       {long_comment}},
      {"lone line feeds", "u1\nu2\nu3\nu4\nu5\nu6\nu7\nu8\nu9\n", {group_fields("u")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the records of the previous case would still be in sonavex.dat and the new ones
    // would follow them.
    machine.files.clear();
    ASSERT_EQ(convert(c.version1), 0);
    // Holds for the empty input too: the data file is created before the first line is read.
    ASSERT_TRUE(machine.files.has("sonavex.dat"));
    EXPECT_EQ(stored(), c.records);
    // Shows that no partial record trails the whole ones, which stored() would pass over.
    EXPECT_EQ(machine.files.get("sonavex.dat").size(), c.records.size() * review_record_size);
    EXPECT_EQ(machine.files.open_count(), 0);
  }
}

TEST_F(ConvertTest, AppendsAfterTheReviewsAlreadyThereAndOverAFragment) {
  AlbumReview existing;
  existing.title = "Kept";
  const ReviewBytes record = review_encode(existing);
  // The four bytes after the record are an incomplete one. New records have to start where it
  // starts; written behind it, they would be shifted by four bytes and decode wrongly.
  machine.files.put("sonavex.dat", std::string(record.begin(), record.end()) + "frag");
  ASSERT_EQ(convert(group("a")), 0);
  // The same input again gives a second copy, as nothing looks for duplicates.
  ASSERT_EQ(convert(group("a")), 0);
  const std::vector<Fields> records = stored();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0][0], "Kept");
  EXPECT_EQ(records[1], group_fields("a"));
  EXPECT_EQ(records[2], group_fields("a"));
}

TEST_F(ConvertTest, FailuresEndWithTheirRuntimeErrorAndKeepWhatWasWritten) {
  EXPECT_EQ(machine.run([] { convert_version1_file("missing.dat"); }), 2);
  // The version-1 file is opened first, so a wrong name leaves no empty data file behind.
  EXPECT_FALSE(machine.files.has("sonavex.dat"));

  machine.files.make_directory("OLDDIR");
  EXPECT_EQ(machine.run([] { convert_version1_file("olddir"); }), 5);

  // The data file exists already and is opened for reading and writing, which the attribute
  // forbids.
  machine.files.put("sonavex.dat", "", attr_read_only);
  EXPECT_EQ(convert(group("a")), 5);
  EXPECT_EQ(machine.files.get("sonavex.dat"), "");

  // With the read-only attribute still set, the run would stop at the open again and never reach
  // the full disk.
  machine.files.set_attributes("sonavex.dat", attr_archive);
  machine.files.set_space_left(500);
  EXPECT_EQ(convert(group("a") + group("b") + group("c")), 101);
  // The write that fails still uses up the room left, so the file ends inside a record; the first
  // review before it remains readable.
  EXPECT_EQ(machine.files.get("sonavex.dat").size(), 500u);
  EXPECT_EQ(stored().at(0), group_fields("a"));
  EXPECT_EQ(machine.files.open_count(), 0);
}

TEST_F(ConvertTest, ProgramScreenAndKeyboardName) {
  machine.files.put("OLD.DAT", group("a"));
  // A typing slip taken back, and an extended key that is no character.
  machine.keys("oldx\b");
  machine.extended_key(scan_left);
  machine.keys(".dat\r");
  // convert_program does not return; run() catches its program_end and hands back the exit code.
  ASSERT_EQ(machine.run([] { convert_program(NameSource::keyboard); }), 0);
  EXPECT_EQ(stored(), std::vector<Fields>{group_fields("a")});

  EXPECT_EQ(machine.local_row(1), "");
  EXPECT_EQ(machine.local_row(4),
            std::string(14, ' ') + "Sonavex Conversion Routine for Version 1 to Version 2");
  // Column comes first, then row: column 15 is the first letter after the 14 blanks, and the low
  // four bits are the foreground colour.
  EXPECT_EQ(machine.local_attribute(15, 4) & 0x0F, 10);
  EXPECT_EQ(machine.local_row(6),
            std::string(13, ' ') + "Will read in and convert the old data file from Sonavex");
  // The program pads this text with 14 blanks to 55 characters, the length of the line above, so
  // both start after 40 - 27 = 13 blanks. The row read back has no trailing blanks.
  EXPECT_EQ(machine.local_row(7),
            std::string(13, ' ') + "Version 1 to \"Sonavex.dat\" for Version 2.");
  EXPECT_EQ(machine.local_attribute(14, 7) & 0x0F, 15);
  EXPECT_EQ(machine.local_row(11), "          Name of Version 1 data file : old.dat");
  EXPECT_EQ(machine.local_attribute(11, 11) & 0x0F, 14);
  EXPECT_EQ(machine.local_row(15),
            std::string(11, ' ') + "Conversion Complete...Thank you for Using KESTRA! Tessmark");
  EXPECT_EQ(machine.local_attribute(12, 15) & 0x0F, 11);
}

// The last words stay readable after the converter's screen has gone: they are said again on
// standard error, at once here where no terminal monitor holds the terminal.
TEST_F(ConvertTest, LastWordsAreRepeatedOnStandardError) {
  machine.files.put("OLD.DAT", group("a"));
  machine.keys("old.dat\r");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(machine.run([] { convert_program(NameSource::keyboard); }), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Conversion Complete...Thank you for Using KESTRA! Tessmark\n");
}

// One line per conversion in the event log: the file and the reviews it added.
TEST_F(ConvertTest, EachConversionIsOneLogLine) {
  event_log_open("sonavex.log", "sonavex-convert");
  ASSERT_EQ(convert(group("a") + group("b")), 0);
  ASSERT_EQ(convert(group("c")), 0);
  // OLD.DAT is replaced by an empty file: nothing is appended, but the run is logged all the same.
  ASSERT_EQ(convert(""), 0);
  EXPECT_EQ(machine.log.lines(),
            (std::vector<std::string>{"Converted old.dat: 2 reviews appended to sonavex.dat",
                                      "Converted old.dat: 1 review appended to sonavex.dat",
                                      "Converted old.dat: 0 reviews appended to sonavex.dat"}));
}

// The name typed at the keyboard keeps its first 255 characters: the file of that name is read.
TEST_F(ConvertTest, KeyboardNameKeepsAtMost255Characters) {
  machine.files.put(std::string(255, 'n'), group("a"));
  // 280 characters typed, so the last 25 have to be dropped for the name to match.
  for (int i = 0; i < 7; ++i) machine.keys(std::string(40, 'n'));
  machine.keys("\r");
  ASSERT_EQ(machine.run([] { convert_program(NameSource::keyboard); }), 0);
  // The data file appears only after the version-1 file was opened, so its presence proves that
  // the shortened name was found.
  EXPECT_TRUE(machine.files.has("sonavex.dat"));
}

TEST_F(ConvertTest, TerminationSignalEndsTheWaitForAName) {
  // No keys are queued, so only the signal can end the prompt; the program then leaves with code 0
  // before any conversion starts.
  machine.at(0, [&] { machine.signals.raise_terminate(); });
  machine.files.put("OLD.DAT", group("a"));
  EXPECT_EQ(machine.run([] { convert_program(NameSource::keyboard); }), 0);
  EXPECT_FALSE(machine.files.has("sonavex.dat"));
}

}  // namespace
}  // namespace sonavex
