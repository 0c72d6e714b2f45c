/*
 * Carries out one command line of the review tool: the dispatcher at the end picks a command by
 * its first word and hands it a Tool with the streams and names. The commands here check their
 * words before they open the data file, so a mistyped command line ends with code 2 before any
 * review is read or changed. list, show and export read all reviews at once and close the file
 * before they print. delete and import leave the change itself to the store and network functions,
 * and turn what those give back into messages, log lines and the exit code.
 */
#include "reviews/reviews_tool.h"

#include <charconv>
#include <istream>
#include <iterator>
#include <ostream>

#include "platform/pc/event_log.h"

#include "reviews/review_csv.h"
#include "reviews/review_import.h"
#include "reviews/review_json.h"
#include "reviews/review_net.h"
#include "reviews/review_store.h"
#include "reviews/review_text.h"
#include "reviews/review_web.h"

namespace sonavex {
namespace {

// The failed code also covers an import that stored its good lines but had to skip bad ones.
constexpr int exit_done = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// Goes to standard output with code 0 when help is asked for, and to standard error with code 2
// after a mistake.
constexpr std::string_view usage_text =
    "Usage: sonavex-reviews COMMAND\n"
    "The reviews of sonavex.dat in the current directory; doors may run meanwhile.\n"
    "\n"
    "  list                one line a review: number, title, artist, entered by\n"
    "  show N              every field of review N\n"
    "  delete N [N ...]    deletes reviews N ...; later reviews move down\n"
    "  export              every review as a line of JSON, to standard output\n"
    "  export --csv        the same as CSV with a header line\n"
    "  import FILE         appends the reviews of an export (either format; - reads\n"
    "                      standard input)\n"
    "  web DIR             the web page of every review (index.html) and the feeds\n"
    "                      reviews.json and reviews.atom, written into DIR\n"
    "  web --snippet FILE  the same list as a piece of HTML for another page (with\n"
    "                      DIR too: both); --url URL: the address DIR is served at\n"
    "  net export DIR      a packet for the other boards of the network, of what this\n"
    "                      board has not sent (--to NAME: for that board alone)\n"
    "  net import FILE...  takes in packets of other boards (--remove: removes each\n"
    "                      one once it is taken in)\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "\n"
    "Reviews are numbered from 1 in the order of the file, as list shows them.\n"
    "The net commands need NETNAME in sonx.ctl: the board's name in the network.\n";

// The bad lines of an import that are printed, each as it is found; the rest are counted.
constexpr std::size_t errors_shown = 20;

// Every message carries outside text (a file name, a word of the command line, a field name
// from an import) only in its printable form: no escape sequence reaches the sysop's terminal.
struct Tool {
  // The streams are references and the names are views, so the caller's objects must outlive the
  // Tool.
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  std::string_view board;
  std::string_view net_name;

  // The line end is added after the filtering, so it does not go through the printable form with
  // the message.
  void say(const std::string& message) { err << review_text_printable(message) << '\n'; }
  // Gives the exit code back so that a command can say why and end in one return statement.
  int fail(const std::string& message) {
    say("sonavex-reviews: " + message);
    return exit_failed;
  }
  int usage(const std::string& message) {
    say("sonavex-reviews: " + message);
    // Constant text with line breaks of its own and no outside words, so it is written directly
    // instead of through say.
    err << usage_text;
    return exit_usage;
  }
};

// Codes without a text here still show their number, so no failure is reported without a cause.
std::string dos_error_text(int error) {
  switch (error) {
    case dos_file_not_found:
      return "no such file";
    case dos_path_not_found:
      return "no such directory";
    case dos_too_many_open_files:
      return "too many open files";
    case dos_access_denied:
      return "access denied";
    default:
      return "DOS error " + std::to_string(error);
  }
}

// Opens the data file; false, after saying why, when it cannot be.
bool open_data(Tool& tool, FileMode mode, DosFile* file) {
  const int error = file_try_open(review_file_name, mode, file);
  if (error == dos_ok) return true;
  std::string why = dos_error_text(error);
  // The general text would be "no such file"; since the tool works on the current directory alone,
  // the message points there instead.
  if (error == dos_file_not_found) why = "there is no data file in this directory";
  // The code from fail is dropped here: callers see false and return exit_failed, or false in
  // their turn.
  tool.fail(std::string(review_file_name) + ": " + why);
  return false;
}

// The new data file, or the scratch file of an import, could not be made: says and logs why and
// what came of it; exit_failed.
int not_changed(Tool& tool, int error, const std::string& outcome) {
  // The detail is used only if it says more than the data file's name; otherwise the text is built
  // from the error code, as in "sonavex.dat: access denied; nothing deleted".
  std::string why = file_failure_detail(error);
  if (why.empty() || why == review_file_name) {
    why = std::string(review_file_name) + ": " + dos_error_text(error);
  }
  // The log line has the same words as the message but not the program name, which fail puts in
  // front for the terminal only.
  event_log_write(why + "; " + outcome);
  return tool.fail(why + "; " + outcome);
}

// A review number from 1; false for anything but decimal digits.
bool review_number(std::string_view word, std::uint64_t* number) {
  // Zero passes here, as does a number past the last review: only the commands know how many
  // reviews there are, and they check the range.
  if (word.empty() || word.front() == '+' || word.front() == '-') return false;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *number);
  // The whole word must be used up: "3x" parses as 3 but stops at the x, so it is refused. Digits
  // too large for 64 bits set ec and are refused as well.
  return ec == std::errc() && end == word.data() + word.size();
}

// The cp437 text padded with blanks to width columns (one column a byte on the PC screen).
std::string padded(std::string_view text, std::size_t width) {
  std::string cell(text);
  // A text longer than width is kept whole, not cut.
  if (cell.size() < width) cell.append(width - cell.size(), ' ');
  return cell;
}

// Every review, and with a network state where each came from (a state that cannot be read is
// said, and the reviews are given without it).
std::vector<AlbumReview> read_with_origins(Tool& tool, DosFile& file, ReviewNetView* view) {
  // On a board in a network, the entries of view->origins and view->keys go by the same index as
  // the reviews returned here.
  std::vector<AlbumReview> reviews = review_net_read(file, view);
  // Closed before anything is printed, so a slow reader of the output does not keep the data file
  // open. Callers must not use the file afterwards.
  file_close(file);
  if (!view->problem.empty()) tool.say("sonavex-reviews: " + view->problem);
  return reviews;
}

// The board a review came from, "" for one of this board's own.
std::string_view imported_from(const ReviewNetView& view, std::size_t i) {
  // The network test comes first, so origins is not indexed on a board without a network. The
  // result may refer to text held in view, which must therefore stay alive while it is used.
  if (!view.network || view.origins[i] == view.board) return {};
  return view.origins[i];
}

int list_command(Tool& tool) {
  DosFile file;
  if (!open_data(tool, FileMode::read_only, &file)) return exit_failed;
  ReviewNetView view;
  const std::vector<AlbumReview> reviews = read_with_origins(tool, file, &view);
  // The digits of the highest number: with 10 reviews the width is 2, and review 1 is shown as "
  // 1".
  const std::size_t width = std::to_string(reviews.size()).size();
  for (std::size_t i = 0; i < reviews.size(); ++i) {
    const AlbumReview& review = reviews[i];
    const std::string number = std::to_string(i + 1);
    std::string line = std::string(width - number.size(), ' ') + number;
    // Padding is done on the cp437 bytes, before the conversion to UTF-8 below, because there one
    // column can take several bytes and the columns would no longer line up.
    line += "  " + padded(review.title, review.title.capacity) + "  " +
            padded(review.artist, review.artist.capacity) + "  " + review.entered_by.str();
    // Cuts the blanks left at the end when the last fields are empty. The number always has a
    // digit, so the search finds a place to stop.
    line.erase(line.find_last_not_of(' ') + 1);
    // Added after the trimming, so the board's name follows the last visible field directly.
    const std::string_view from = imported_from(view, i);
    if (!from.empty()) line += " @ " + std::string(from);
    tool.out << review_text_to_utf8(line) << '\n';
  }
  return exit_done;
}

int show_command(Tool& tool, const std::vector<std::string>& args) {
  // args[0] is the command word itself, so one number makes two words.
  if (args.size() != 2) return tool.usage("show takes one review number");
  std::uint64_t number = 0;
  if (!review_number(args[1], &number)) return tool.usage("not a review number: " + args[1]);
  DosFile file;
  if (!open_data(tool, FileMode::read_only, &file)) return exit_failed;
  ReviewNetView view;
  const std::vector<AlbumReview> reviews = read_with_origins(tool, file, &view);
  // Zero must be refused here, since number - 1 is used as an index below and would wrap around.
  // This is a failure and not a usage error, because the answer depends on what the file holds.
  if (number == 0 || number > reviews.size()) {
    return tool.fail("no review " + args[1] + ": " + std::string(review_file_name) + " holds " +
                     std::to_string(reviews.size()) + " reviews");
  }
  const AlbumReview& r = reviews[number - 1];
  // Labels are constants and go out as they are; the field's text passes through the conversion
  // that also makes control characters harmless to show.
  const auto row = [&](std::string_view label, std::string_view text) {
    tool.out << label << review_text_to_utf8(text) << '\n';
  };
  tool.out << "Review " << number << " of " << reviews.size() << '\n';
  row("Title      : ", r.title);
  row("Artist     : ", r.artist);
  row("Label      : ", r.label);
  row("Year       : ", r.year);
  row("Category   : ", r.category);
  row("Rating     : ", r.rating);
  row("Comments   : ", r.comment_line_1);
  // The blank label is as wide as the others, so the second comment line stands under the first.
  row("             ", r.comment_line_2);
  row("Entered by : ", r.entered_by);
  // Without a network there is neither origin nor key to show, and the output ends with the line
  // before.
  if (view.network) {
    const std::string_view from = imported_from(view, number - 1);
    tool.out << "From       : "
             << review_text_printable(from.empty() ? "this board (" + view.board + ")"
                                                   : std::string(from))
             << "\nKey        : " << view.keys[number - 1] << '\n';
  }
  return exit_done;
}

int delete_command(Tool& tool, const std::vector<std::string>& args) {
  if (args.size() < 2) return tool.usage("delete takes the numbers of the reviews");
  std::vector<std::uint64_t> numbers;
  // Every word is parsed before the file is opened, so "delete 2 3x" deletes nothing, not even
  // review 2.
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::uint64_t number = 0;
    if (!review_number(args[i], &number)) return tool.usage("not a review number: " + args[i]);
    numbers.push_back(number);
  }
  DosFile file;
  if (!open_data(tool, FileMode::read_write, &file)) return exit_failed;
  std::string problem;
  // The outcome comes in three forms, tested in this order below: a problem already put in words,
  // a DOS error, and done left false for numbers out of range.
  const ReviewDeletion deletion = review_net_delete(file, numbers, &problem);
  // Closed before the outcome is looked at, so that no return below leaves it open.
  file_close(file);
  if (!problem.empty()) return tool.fail(problem);
  if (deletion.error != dos_ok) return not_changed(tool, deletion.error, "nothing deleted");
  if (!deletion.done) {
    std::string wrong;
    // Names only the numbers out of range, in the order given: 3, 9 and 0 on a file of 5 reviews
    // gives "9, 0". The count is the one the deletion itself found.
    for (std::uint64_t number : numbers) {
      if (number == 0 || number > deletion.records) {
        wrong += (wrong.empty() ? "" : ", ") + std::to_string(number);
      }
    }
    return tool.fail("no review " + wrong + ": " + std::string(review_file_name) + " holds " +
                     std::to_string(deletion.records) + " reviews; nothing deleted");
  }
  // Goes by the deletion's own list and not by the words typed: a number given twice is reported
  // once. The numbers are those from before the deletion, as list showed them.
  for (std::size_t i = 0; i < deletion.numbers.size(); ++i) {
    // The title is converted for the terminal only; the log line gets it in the file's own
    // character set.
    const std::string title = deletion.deleted[i].title.str();
    tool.out << "Deleted review " << deletion.numbers[i] << ": " << review_text_to_utf8(title)
             << '\n';
    event_log_write("deleted review " + std::to_string(deletion.numbers[i]) + " of " +
                    std::to_string(deletion.records) + ": \"" + title + "\"");
  }
  // records is the count before the deletion: 5 reviews less 2 deleted leaves 3.
  const std::uint64_t left = deletion.records - deletion.numbers.size();
  tool.out << left << (left == 1 ? " review left\n" : " reviews left\n");
  return exit_done;
}

int export_command(Tool& tool, const std::vector<std::string>& args) {
  const bool csv = args.size() == 2 && args[1] == "--csv";
  // A second word is allowed only if it is exactly --csv; a misspelt option must not quietly give
  // JSON.
  if (args.size() > 2 || (args.size() == 2 && !csv)) {
    return tool.usage("export takes nothing or --csv");
  }
  DosFile file;
  if (!open_data(tool, FileMode::read_only, &file)) return exit_failed;
  ReviewNetView view;
  const std::vector<AlbumReview> reviews = read_with_origins(tool, file, &view);
  // A board in a network says where each review came from; without one the lines are as ever.
  if (csv) tool.out << (view.network ? review_csv_header_from() : review_csv_header()) << '\n';
  for (std::size_t i = 0; i < reviews.size(); ++i) {
    const AlbumReview& review = reviews[i];
    // The same flag chose the CSV header above, so header and lines have the same columns.
    if (view.network) {
      tool.out << (csv ? review_csv_line_from(review, view.origins[i])
                       : review_json_line_from(review, view.origins[i]))
               << '\n';
    } else {
      tool.out << (csv ? review_csv_line(review) : review_json_line(review)) << '\n';
    }
  }
  // Pushes out what is still buffered, so that a write error, such as a full disk behind a
  // redirection, shows in the stream state before the exit code is chosen.
  tool.out.flush();
  if (!tool.out) return tool.fail("standard output could not be written");
  return exit_done;
}

// An import's reviews as they are found: encoded into a scratch file beside the data file, so
// that a file of any size takes the memory of a few records; the bad lines said as they come,
// the first errors_shown of them.
struct ImportRun {
  Tool& tool;
  DosFile staged;
  std::vector<std::uint8_t> pending;  // encoded reviews not yet written to staged
  // Counts good reviews as they are taken, those still in pending included.
  std::uint64_t reviews = 0;
  std::uint64_t bad = 0;

  void take(const ReviewImportLine& line) {
    if (!line.good) {
      if (++bad <= errors_shown) tool.say(line.error);
      return;
    }
    const ReviewBytes bytes = review_encode(line.review);
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    ++reviews;
    // Writes in batches of 64 records, which bounds the memory used. A last, smaller batch stays
    // in pending until the caller flushes.
    if (pending.size() >= 64 * review_record_size) flush();
  }
  void flush() {
    if (!pending.empty()) file_write_exact(staged, pending.data(), pending.size());
    pending.clear();
  }
};

// Feeds the file to import (standard input when file is not open) to the importer, a piece at a
// time.
void read_import(Tool& tool, DosFile& file, ReviewImporter& importer) {
  char buffer[65536];
  // A piece may end in the middle of a line, and a line may be longer than the buffer; joining
  // them is the importer's work.
  while (!importer.stopped) {
    std::size_t got = 0;
    if (file.is_open()) {
      got = file_read(file, buffer, sizeof buffer);
    } else {
      // A short last read sets the stream's fail state but gcount still gives its bytes; the next
      // read then gives 0 and ends the loop.
      got = static_cast<std::size_t>(tool.in.read(buffer, sizeof buffer).gcount());
    }
    if (got == 0) break;
    review_import_feed(importer, std::string_view(buffer, got));
  }
  // Called whether the input ran out or the importer stopped early.
  review_import_finish(importer);
}

// Appends the staged reviews to the data file, all or nothing; false after saying why not.
bool store_import(Tool& tool, ImportRun& run) {
  DosFile file;
  // Created when missing, as the converter does; never truncated.
  if (!create_review_file(&file) && !open_data(tool, FileMode::read_write, &file)) return false;
  // Takes only what is already in the staged file, so run must be flushed before this function is
  // called.
  const ReviewAppending appending = review_store_append_staged(file, run.staged);
  file_close(file);
  if (appending.error != dos_ok) {
    not_changed(tool, appending.error, "nothing imported");
    return false;
  }
  return true;
}

int import_command(Tool& tool, const std::vector<std::string>& args) {
  if (args.size() != 2) return tool.usage("import takes one file name");
  DosFile input;
  if (args[1] != "-") {
    // The input is opened before the scratch file and the data file are touched, so a wrong file
    // name leaves the directory as it was.
    const int error = file_try_open(args[1], FileMode::read_only, &input);
    if (error != dos_ok) return tool.fail(args[1] + ": " + dos_error_text(error));
  }
  // Filled by position, so the values must keep the order of ImportRun's fields.
  ImportRun run{tool, {}, {}, 0, 0};
  const int error = file_try_create_scratch(review_file_name, &run.staged);
  if (error != dos_ok) return not_changed(tool, error, "nothing imported");
  ReviewImporter importer;
  // Holds run by reference: run must stay in place while the importer is fed.
  importer.take = [&run](const ReviewImportLine& line) { run.take(line); };
  read_import(tool, input, importer);
  file_close(input);
  // Writes the last batch, which may be fewer than 64 reviews; without it they would be counted
  // but missing from the file.
  run.flush();
  if (run.bad > errors_shown) {
    tool.say("sonavex-reviews: " + std::to_string(run.bad - errors_shown) +
             " more lines not imported are not shown");
  }
  // With no good line the data file is neither opened nor created, and nothing is logged.
  if (run.reviews > 0) {
    if (!store_import(tool, run)) return exit_failed;
    event_log_write("imported " + std::to_string(run.reviews) + " reviews from " + args[1]);
  }
  file_close(run.staged);
  tool.out << "Imported " << run.reviews << " reviews";
  if (run.bad > 0) tool.out << "; " << run.bad << " lines not imported";
  tool.out << '\n';
  // Bad lines give the failed code even though the good ones are now in the file, so a script can
  // tell that the import was incomplete.
  return run.bad == 0 ? exit_done : exit_failed;
}

int web_command(Tool& tool, const std::vector<std::string>& args) {
  ReviewWebRequest request;
  std::string error;
  // Gets the whole command line, the word web included, and puts its complaint in error for the
  // usage message.
  if (!review_web_parse(args, &request, &error)) return tool.usage(error);
  DosFile file;
  if (!open_data(tool, FileMode::read_only, &file)) return exit_failed;
  std::vector<AlbumReview> reviews = review_store_read_all(file);
  file_close(file);
  // The reviews are moved into the site, so the count below is taken from site.reviews.
  const ReviewSite site =
      review_site_make(std::string(tool.board), review_web_now(), request.url, std::move(reviews));
  std::vector<std::string> written;
  if (!review_web_write(request, site, &written, &error)) {
    // Run from cron, where no one reads standard error.
    event_log_write("web: " + error);
    return tool.fail(error);
  }
  tool.out << "Wrote " << site.reviews.size()
           << (site.reviews.size() == 1 ? " review" : " reviews");
  // The first name follows a colon and the others a comma: "Wrote 2 reviews: a, b".
  for (std::size_t i = 0; i < written.size(); ++i) {
    tool.out << (i ? ", " : ": ") << review_text_printable(written[i]);
  }
  tool.out << '\n';
  return exit_done;
}

}  // namespace

int reviews_run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err, std::string_view board, std::string_view net_name) {
  Tool tool{in, out, err, board, net_name};
  // No command at all is a usage error, so the text goes to err; asking for help sends it to out
  // with code 0.
  if (args.empty()) {
    err << usage_text;
    return exit_usage;
  }
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    out << usage_text;
    return exit_done;
  }
  if (command == "list") {
    // The word count is checked here because list_command is not given the words.
    return args.size() == 1 ? list_command(tool) : tool.usage("list takes nothing more");
  }
  if (command == "show") return show_command(tool, args);
  if (command == "delete") return delete_command(tool, args);
  if (command == "export") return export_command(tool, args);
  if (command == "import") return import_command(tool, args);
  if (command == "web") return web_command(tool, args);
  // Gets the streams and the network name directly instead of the Tool, and its exit code is
  // passed on as it is.
  if (command == "net") return review_net_run(args, out, err, net_name);
  return tool.usage("unknown command: " + command);
}

}  // namespace sonavex
