/*
 * Scripts one caller's visit as a list of steps, plays it against a running door and checks what
 * the door leaves behind. VisitDoor first writes the control, drop and data files, then starts the
 * door on its line, and play_steps alternates between sending keys and waiting for text. hang_up
 * or send_signal starts the clock that wait_end reads, so one of them has to come before it. The
 * typed answers and the review expected on disk share the same constants, so a changed answer
 * changes both.
 */
#include "tests/robust_visit.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

namespace sonavex::e2e {
namespace {

// Offset and capacity of each field of the 330-byte record.
struct FieldPlace {
  // Where the field's length byte lies; its text follows. The next field starts at offset + 1 +
  // capacity: 0 + 1 + 40 gives 41, and the last one, 294 + 1 + 35, ends the record at 330.
  std::size_t offset;
  std::size_t capacity;
};
constexpr FieldPlace field_places[] = {{0, 40},   {41, 40},  {82, 20},  {103, 4}, {108, 20},
                                       {129, 10}, {140, 76}, {217, 76}, {294, 35}};

// text repeated and cut to exactly size characters.
std::string filled(std::string_view text, std::size_t size) {
  // The text must not be empty when size is above zero, or the loop would never end.
  std::string result;
  while (result.size() < size) result += text;
  result.resize(size);
  return result;
}

// Review 3, field 5, capacity 10 gives "R3.5 R3.5 ": the five-character tag fits exactly twice.
std::string field_text(int review, int field, std::size_t capacity) {
  return filled("R" + std::to_string(review) + "." + std::to_string(field) + " ", capacity);
}

// The answers the visit types, each as long as its field holds.
const std::string entry_title = filled("Hang-up Proof Album ", 40);
const std::string entry_artist = filled("The Last Callers ", 40);
const std::string entry_label = filled("Carrier Records ", 20);
const std::string entry_comment_1 = filled("Whole or not at all. ", 76);
const std::string entry_comment_2 = filled("Nothing half-written. ", 76);

// The entry's questions from the album's name to the grade, answered with the visit's review;
// first_keys lead to the first question.
void add_album_questions(std::vector<VisitStep>& steps, std::string first_keys, bool in_table) {
  // Each step's keys answer the question the step before it waited for. That is why the title is
  // sent in the artist step, and why the grade step ends with its question still unanswered.
  steps.push_back(
      {"album_question", std::move(first_keys), "What is the name of the album", false, in_table});
  steps.push_back(
      {"artist_question", entry_title + "\r", "Who is the Recording Artist", false, in_table});
  steps.push_back(
      {"label_question", entry_artist + "\r", "What label in the album on", false, in_table});
  steps.push_back(
      {"year_question", entry_label + "\r", "What year was the ablum recorded", false, in_table});
  // The year and the category code are typed here as literals; visit_review repeats the year and
  // expects "Country" for code 1, so they have to be changed together.
  steps.push_back({"category_question", "1999\r",
                   "Please Enter the Code for the Album Classification", false, in_table});
  steps.push_back(
      {"grade_question", "1\r", "Please Enter a Grade for this Album", false, in_table});
}

std::vector<VisitStep> make_visit() {
  std::vector<VisitStep> steps;
  auto add = [&](const char* prompt, std::string keys, const char* shows, bool on_screen,
                 bool in_table) {
    steps.push_back({prompt, std::move(keys), shows, on_screen, in_table});
  };
  add("title_pause", "", "Please Press [ENTER]", true, true);
  add("main_menu", "\r", "Please Type a command letter", false, true);
  add_album_questions(steps, "d", true);
  // This answers the first pass's grade question with a letter the door refuses, which leads to a
  // pause instead of the comments. The "\r" that opens the second pass leaves that pause.
  add("invalid_grade_pause", "e\r", "Please Press [ENTER]", false, true);
  // The entry starts over: the second pass is the one confirmed.
  add_album_questions(steps, "\r", false);
  // The accepted grade, stored as "Excellent" in visit_review. The line break in the awaited text
  // keeps a "1: " in the middle of a line from matching.
  add("first_comment_line", "a\r", "\r\n1: ", false, true);
  add("second_comment_line", entry_comment_1 + "\r", "\r\n2: ", false, true);
  add("confirmation", entry_comment_2 + "\r", "Is this Correct? (Yes/No/Abort)", false, true);
  add("menu_after_entry", "y\r", "Please Type a command letter", false, false);
  add("next_review", "a", "Next Review? (Y/N)", false, true);
  // The display asks once for each review on file, the 13 prepared ones and the one just entered.
  // The step above waits for the first question and this loop for questions 2 to 14; the "y" after
  // the loop answers the last.
  for (int review = 2; review <= visit_reviews + 1; ++review) {
    add("next_review_again", "y\r", "Next Review? (Y/N)", false, false);
  }
  add("display_end_pause", "y\r", "Please Press [ENTER]", false, true);
  add("menu_after_display", "\r", "Please Type a command letter", false, false);
  add("list_page_pause", "b", "Please Press [ENTER]", false, true);
  add("list_end_pause", "\r", "Please Press [ENTER]", false, true);
  add("menu_after_list", "\r", "Please Type a command letter", false, false);
  add("search_text", "c", "Please Enter Title, Artist or Year to Scan for", false, true);
  // One prepared review matches, so a single "y" after the match reaches the end of the search.
  // Another match would put one more question in between and throw the following steps out of
  // step.
  add("search_start", "Zappa\r", "Please Press [ENTER] to Begin Search", false, true);
  add("next_matching_review", "\r", "Next Matching Review? (Y/N)", false, true);
  add("search_end_pause", "y\r", "Please Press [ENTER]", false, true);
  add("menu_after_search", "\r", "Please Type a command letter", false, false);
  add("search_text_again", "c", "Please Enter Title, Artist or Year to Scan for", false, false);
  // The stacked "y" answers the match without a key read, so the lines of the match screen and
  // of the end of the search count up to a page and the end pauses at "<More>".
  add("search_start_again", "Zappa;;y\r", "Please Press [ENTER] to Begin Search", false, false);
  add("more_pause", "\r", "<More>", false, true);
  // Six backspaces, as many as "<More>" has characters, show that the door has taken the key and
  // gone on from the pause.
  add("search_end_pause_after_more", " ", "\b\b\b\b\b\b", false, false);
  add("menu_after_more", "\r", "Please Type a command letter", false, false);
  add("credits_pause", "e", "caller who ever reviewed an album", true, true);
  add("menu_after_credits", "\r", "Please Type a command letter", false, false);
  add("closing_pause", "q", "Run-Out Groove", true, true);
  add("door_ends", "\r", "Now Returning to ...", false, false);
  return steps;
}

}  // namespace

std::vector<AlbumReview> prepared_reviews(int count) {
  std::vector<AlbumReview> reviews;
  reviews.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    AlbumReview r;
    r.title = field_text(i, 0, 40);
    // The search steps depend on this artist, so a visit that plays them needs at least six
    // prepared reviews.
    r.artist = i == 5 ? std::string("Frank Zappa") : field_text(i, 1, 40);
    r.label = field_text(i, 2, 20);
    r.year = field_text(i, 3, 4);
    r.category = field_text(i, 4, 20);
    r.rating = field_text(i, 5, 10);
    r.comment_line_1 = field_text(i, 6, 76);
    r.comment_line_2 = field_text(i, 7, 76);
    r.entered_by = field_text(i, 8, 35);
    reviews.push_back(r);
  }
  return reviews;
}

void write_data_file(const DoorDirectory& dir, const std::vector<AlbumReview>& reviews) {
  std::string bytes;
  bytes.reserve(reviews.size() * review_record_size);
  for (const AlbumReview& review : reviews) {
    // Records stand back to back with no header, so 13 reviews make a file of 13 * 330 = 4290
    // bytes.
    const ReviewBytes record = review_encode(review);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  dir.write(review_file_name, bytes);
}

::testing::AssertionResult read_whole_records(const DoorDirectory& dir,
                                              std::vector<AlbumReview>* records) {
  std::ifstream in(dir.file(review_file_name), std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no data file";
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Checked before the loop, so that each copy of a full record stays inside bytes. An empty file
  // passes and yields no records.
  if (bytes.size() % review_record_size != 0) {
    return ::testing::AssertionFailure()
           << "the data file's " << bytes.size() << " bytes are no whole number of records";
  }
  // A missing file or a bad size leaves the caller's list as it was; a bad length byte leaves in
  // it the records read before the bad one.
  records->clear();
  for (std::size_t at = 0; at < bytes.size(); at += review_record_size) {
    ReviewBytes record;
    std::memcpy(record.data(), bytes.data() + at, record.size());
    for (const FieldPlace& field : field_places) {
      // A length equal to the capacity is still good: at offset 0, 40 passes and 41 fails. The
      // check comes before the decoding, so a damaged record is reported and not decoded.
      if (record[field.offset] > field.capacity) {
        return ::testing::AssertionFailure()
               << "record " << at / review_record_size << ": length byte "
               << int{record[field.offset]} << " at offset " << field.offset;
      }
    }
    records->push_back(review_decode(record));
  }
  return ::testing::AssertionSuccess();
}

const std::vector<VisitStep>& scripted_visit() {
  // Built once, on the first call, and kept until the program ends, so callers may hold the
  // reference and use step indices throughout.
  static const std::vector<VisitStep> steps = make_visit();
  return steps;
}

std::size_t visit_confirm_step() {
  const std::vector<VisitStep>& steps = scripted_visit();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Compared as text, since comparing the pointers would not compare the names. With the present
    // script the result is 17; a door that ends while waiting there has not stored the review, one
    // that got to step 18 has.
    if (std::string_view(steps[i].prompt) == "confirmation") return i;
  }
  return steps.size();
}

AlbumReview visit_review(LineKind line) {
  AlbumReview r;
  r.title = entry_title;
  r.artist = entry_artist;
  r.label = entry_label;
  r.year = "1999";
  r.category = "Country";
  r.rating = "Excellent";
  r.comment_line_1 = entry_comment_1;
  r.comment_line_2 = entry_comment_2;
  // The two drop files name different callers, so the stored name depends on the line.
  r.entered_by = line == LineKind::stdio_socket ? "JOHN PUBLIC" : "JANE DOE";
  return r;
}

::testing::AssertionResult play_steps(CallerEnd& caller, const std::vector<VisitStep>& steps,
                                      std::size_t from, std::size_t to) {
  // A value of to past the last step just plays to the end.
  for (std::size_t i = from; i <= to && i < steps.size(); ++i) {
    const VisitStep& step = steps[i];
    // Taken before the keys go out, so that a quick answer is not missed and an earlier copy of
    // the same text does not count. The list's two pauses both show "Please Press [ENTER]", and
    // only bytes after the mark tell the second from the first.
    const std::size_t mark = caller.received().size();
    if (!step.keys.empty() && !caller.send(step.keys)) {
      return ::testing::AssertionFailure()
             << "step " << i << " (" << step.prompt << "): the line took no keys";
    }
    const bool arrived = step.on_screen ? caller.wait_for_screen(step.shows)
                                        : caller.wait_for_bytes(step.shows, mark);
    if (!arrived) {
      return ::testing::AssertionFailure()
             << "step " << i << " (" << step.prompt << "): no \"" << step.shows << "\" on\n"
             << caller.screen().text();
    }
  }
  return ::testing::AssertionSuccess();
}

VisitDoor::VisitDoor(LineKind line, const std::vector<AlbumReview>& reviews) : line_(line) {
  // All files are written before the door is started in this directory.
  write_data_file(dir, reviews);
  if (line == LineKind::stdio_socket) {
    dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS"}));
    dir.write("DOOR.SYS", door_sys_text());
  } else {
    dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32"}));
    dir.write("DOOR32.SYS", door32_sys_text({.comm_type = 0, .handle = -1}));
    // A new pseudo-terminal starts with the settings the door's one had before the door took it.
    int master = -1, slave = -1;
    // The probe pair serves only to read the default settings and is closed again; left_clean
    // compares the door's terminal with them.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
      tcgetattr(slave, &before_);
      close(master);
      close(slave);
    }
  }
  DoorLine door_line;
  try {
    door_line = line_open(line);
  } catch (const std::exception&) {
    return;  // no door: play() says so
  }
  start_door_on_line(door_line, dir, {}, door, caller);
}

::testing::AssertionResult VisitDoor::play(std::size_t from, std::size_t to) {
  if (!door) return ::testing::AssertionFailure() << "no door";
  return play_steps(caller, scripted_visit(), from, to);
}

bool VisitDoor::send_keys(std::size_t step) {
  // at() throws for a step outside the script. A step without keys counts as sent.
  const std::string& keys = scripted_visit().at(step).keys;
  return keys.empty() || caller.send(keys);
}

void VisitDoor::hang_up() {
  // The clock starts before the line is dropped, so the measured time includes the hang-up itself.
  ended_at_ = SteadyClock::now();
  caller.hang_up();
}

void VisitDoor::send_signal(int number) {
  ended_at_ = SteadyClock::now();
  // Needs a started door, as do wait_end and door_output on a socket; a successful play()
  // beforehand ensures it.
  door->signal(number);
}

std::optional<int> VisitDoor::wait_end(long* took_ms) {
  // The time is taken after this wait returns, and is set even when the door has not ended and no
  // code comes back.
  const std::optional<int> code = door->wait_exit();
  *took_ms = ms_since(ended_at_);
  return code;
}

std::string VisitDoor::door_output() {
  if (line_ == LineKind::stdio_socket) return door->stderr_text();
  // Takes in what has already arrived without waiting for more, so the door's last words are
  // included.
  caller.pump(0);
  return caller.received();
}

::testing::AssertionResult VisitDoor::left_clean() {
  if (dir.exists("sonavex-node1.sock")) {
    return ::testing::AssertionFailure() << "the sysop's socket is left behind";
  }
  const std::string report = sanitizer_report(door_output());
  if (!report.empty()) return ::testing::AssertionFailure() << report;
  // With no descriptor left on the caller's side there is nothing to ask, and the terminal check
  // is skipped.
  if (line_ == LineKind::pty_terminal && caller.fd() >= 0) {
    termios after{};
    if (tcgetattr(caller.fd(), &after) != 0) {
      return ::testing::AssertionFailure() << "the terminal's settings cannot be read";
    }
    // The flag words and control characters are compared one by one; line speeds are not part of
    // the check.
    if (after.c_iflag != before_.c_iflag || after.c_oflag != before_.c_oflag ||
        after.c_cflag != before_.c_cflag || after.c_lflag != before_.c_lflag ||
        std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc) != 0) {
      return ::testing::AssertionFailure()
             << std::hex << "the terminal is not restored: iflag " << after.c_iflag << " (was "
             << before_.c_iflag << "), oflag " << after.c_oflag << " (" << before_.c_oflag
             << "), cflag " << after.c_cflag << " (" << before_.c_cflag << "), lflag "
             << after.c_lflag << " (" << before_.c_lflag << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace sonavex::e2e
