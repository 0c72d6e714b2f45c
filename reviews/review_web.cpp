/*
 * Carries out the web command: its words become a ReviewWebRequest, and from that and a ReviewSite
 * the page, the two feeds and the snippet are written. The old reviews.atom has to be read before
 * it is replaced, because the new feed takes its publication times from it. Each output goes
 * through review_web_replace, and the first failure ends the run. All file access uses the
 * installed file system, which also supplies the wording of errors when it has any.
 */
#include "reviews/review_web.h"

#include <chrono>
#include <cstdlib>
#include <random>

#include "platform/pc/dos_file.h"

#include "reviews/review_feed.h"
#include "reviews/review_page.h"

namespace sonavex {
namespace {

// The previous feed is read for its entries' times; a feed of 50 entries is far below this.
constexpr std::uint64_t previous_feed_limit = 1 << 20;

// The names reported here are of files being made, so "not found" means that the directory is
// missing.
std::string error_text(int error) {
  switch (error) {
    case dos_file_not_found:
    case dos_path_not_found:
      return "no such directory";
    case dos_too_many_open_files:
      return "too many open files";
    case dos_access_denied:
      return "access denied";
    case dos_disk_write_error:
      return "disk full";
    default:
      return "DOS error " + std::to_string(error);
  }
}

// Why the last operation on the file failed: the system's words when it gave some.
std::string reason(int error) {
  const std::string system = file_system().failure_reason();
  return system.empty() ? error_text(error) : system;
}

bool good_url(std::string_view url) {
  if (url.substr(0, 7) != "http://" && url.substr(0, 8) != "https://") return false;
  // Where char is signed, bytes above 7Fh are negative and fail the first test; where it is
  // unsigned, they fail the second.
  for (char c : url) {
    // An address as RFC 3986 writes it: printable ASCII, no blank, quote or angle bracket.
    if (c <= ' ' || c >= 127 || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`') {
      return false;
    }
  }
  return true;
}

std::string joined(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path += name;
  return path;
}

// A name for the temporary file beside name: hidden, and different for every writer.
std::string temporary_name(const std::string& name) {
  // Seeded once, at the first call. The clock is mixed in so that two runs differ even where
  // random_device repeats its values.
  static std::mt19937_64 random = [] {
    std::random_device device;
    return std::mt19937_64(
        (std::uint64_t{device()} << 32 | device()) ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  }();
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  static constexpr char digits[] = "0123456789abcdef";
  std::string tag;
  for (std::uint64_t bits = random(), i = 0; i < 12; ++i, bits >>= 4)
    tag.push_back(digits[bits & 15]);
  // For site/index.html this gives site/.index.html. followed by twelve hex digits and .tmp.
  // Staying in the same directory keeps the later rename within one file system.
  return name.substr(0, base) + "." + name.substr(base) + "." + tag + ".tmp";
}

// The previous feed in dir, for the times its entries were first published; "" without one.
std::string previous_feed(const std::string& name) {
  DosFile file;
  // No failure in this function is reported: a feed that is missing, too large or unreadable
  // counts as none, and the site is still written.
  if (file_try_open(name, FileMode::read_only, &file) != dos_ok) return {};
  std::uint64_t size = 0;
  if (file_system().size(file.handle(), &size) != dos_ok || size > previous_feed_limit) return {};
  std::string text(size, '\0');
  std::size_t got = 0;
  if (file_system().read(file.handle(), text.data(), text.size(), &got) != dos_ok) return {};
  // The read may give fewer bytes than the size asked for, and the zeros left over must not reach
  // the feed's reader.
  text.resize(got);
  return text;
}

}  // namespace

bool review_web_parse(const std::vector<std::string>& args, ReviewWebRequest* request,
                      std::string* error) {
  // Filled apart from *request, which is therefore unchanged when the command is refused.
  ReviewWebRequest parsed;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--snippet" || word == "--url") {
      // The word after an option is its value whatever it looks like, so "--snippet --url" names a
      // file called --url. An option given twice keeps its last value.
      if (i + 1 == args.size() || args[i + 1].empty()) {
        *error = word + (word == "--url" ? " takes the address of the site" : " takes a file name");
        return false;
      }
      (word == "--url" ? parsed.url : parsed.snippet) = args[++i];
    } else if (word.size() > 1 && word[0] == '-') {
      *error = "web does not take " + word;
      return false;
    } else if (!parsed.dir.empty() || word.empty()) {
      *error = "web takes one directory";
      return false;
    } else {
      // "site/" becomes "site", while "/" alone stays as it is.
      parsed.dir = word;
      while (parsed.dir.size() > 1 && parsed.dir.back() == '/') parsed.dir.pop_back();
    }
  }
  if (parsed.dir.empty() && parsed.snippet.empty()) {
    *error = "web takes a directory, --snippet FILE, or both";
    return false;
  }
  if (!parsed.url.empty()) {
    if (!good_url(parsed.url)) {
      *error = "--url takes an http:// or https:// address: " + parsed.url;
      return false;
    }
    if (parsed.url.back() != '/') parsed.url.push_back('/');
  }
  *request = parsed;
  return true;
}

std::int64_t review_web_now() {
  // An empty value is ruled out here, as strtoll would read it as 0 with end at the terminator and
  // date the site 1970.
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed != nullptr && *fixed != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(fixed, &end, 10);
    // The whole value must be a number: "12x" stops at the x and falls through to the clock, as
    // does "-5".
    if (*end == '\0' && seconds >= 0) return seconds;
  }
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool review_web_replace(const std::string& name, std::string_view text, std::string* error) {
  std::string temporary;
  DosFile file;
  int code = dos_file_exists;
  // A name already taken is tried again with a new tag, 16 times at most; other errors end the
  // loop at once.
  for (int tries = 0; code == dos_file_exists && tries < 16; ++tries) {
    temporary = temporary_name(name);
    code = file_try_create_new(temporary, &file);
  }
  // No temporary file of this call exists yet, so there is nothing to erase.
  if (code != dos_ok) {
    *error = name + ": " + reason(code);
    return false;
  }
  std::size_t put = 0;
  code = file_system().write(file.handle(), text.data(), text.size(), &put);
  // A short write that reports no error is taken as a full disk.
  if (code == dos_ok && put != text.size()) code = dos_disk_write_error;
  // On the disk before the name is given to it, so that a crash never leaves an empty page.
  if (code == dos_ok) code = file_system().sync(file.handle());
  // Closed even after a failure, keeping the earlier error if there was one. An error from the
  // close itself also stops the rename.
  const int closed = file_try_close(file);
  if (code == dos_ok) code = closed;
  if (code == dos_ok) code = file_try_rename(temporary, name);
  if (code == dos_ok) return true;
  *error = name + ": " + reason(code);
  // Erased after the message is made, because reason asks about the last operation.
  file_try_erase(temporary);
  return false;
}

bool review_web_write(const ReviewWebRequest& request, const ReviewSite& site,
                      std::vector<std::string>* written, std::string* error) {
  // A name is added once its file is in place, so after a failure *written still lists exactly the
  // files replaced.
  const auto put = [&](const std::string& name, std::string_view text) {
    if (!review_web_replace(name, text, error)) return false;
    written->push_back(name);
    return true;
  };
  if (!request.dir.empty()) {
    std::uint8_t attributes = 0;
    const int found = file_find(request.dir, &attributes);
    if (found != dos_ok || (attributes & attr_directory) == 0) {
      *error = request.dir + ": " + (found != dos_ok ? "no such directory" : "not a directory");
      return false;
    }
    const std::string feed = joined(request.dir, "reviews.atom");
    // Must come before the put of feed below, which replaces the file these times are read from.
    const auto published = review_feed_published(previous_feed(feed));
    if (!put(joined(request.dir, "index.html"), review_page_html(site)) ||
        !put(joined(request.dir, "reviews.json"), review_feed_json(site)) ||
        !put(feed, review_feed_atom(site, published))) {
      return false;
    }
  }
  // Reached only when the directory's files, if asked for, are all in place. A request without a
  // snippet ends here as a success.
  return request.snippet.empty() || put(request.snippet, review_page_snippet(site));
}

}  // namespace sonavex
