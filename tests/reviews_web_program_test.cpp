// sonavex-reviews web as a timed event runs it, while doors (append-worker) append and the sysop
// deletes: a reader that keeps opening the page and the JSON, as a web server does, only ever
// finds whole files, every review in them whole and once, and the last site holds the data file
// as it ended.

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/review_record.h"

#include "reviews/review_json.h"

#include "tests/append_content.h"
#include "tests/door_launch.h"

namespace sonavex {
namespace {

namespace fs = std::filesystem;

using e2e::read_file;

constexpr int doors = 4, reviews_each = 150, first_reviews = 150;

// A program started in dir with its standard output in a file beside it; ended by its pid when
// the test leaves early.
struct Child {
  e2e::PipedProcess process;
  fs::path out;
};

Child spawn(const fs::path& dir, const std::vector<std::string>& args, const std::string& tag) {
  const fs::path out = dir.parent_path() / (tag + ".out");
  e2e::DoorLaunch launch;
  launch.args.assign(args.begin() + 1, args.end());
  launch.stdout_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  launch.stderr_path = (dir.parent_path() / (tag + ".err")).string();
  Child child{e2e::PipedProcess(args[0], dir.string(), launch), out};
  if (launch.stdout_fd >= 0) close(launch.stdout_fd);
  child.process.release();
  return child;
}

// What a whole page and a whole JSON file end with.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The reviews' lines of reviews.json (one object a line between the header and "]}").
std::vector<std::string> json_objects(const std::string& json) {
  std::vector<std::string> objects;
  std::istringstream lines(json);
  std::string line;
  std::getline(lines, line);  // {"board":...,"reviews":[
  while (std::getline(lines, line) && line != "]}") {
    if (!line.empty() && line.back() == ',') line.pop_back();
    objects.push_back(line);
  }
  return objects;
}

struct Seen {
  int pages = 0, jsons = 0;
  std::vector<std::string> faults;
};

// Opens the page and the JSON again and again until stop, as a web server serves them.
void read_while_written(const fs::path& site, const std::map<std::string, int>& known,
                        const std::atomic<bool>& stop, Seen* seen) {
  while (!stop) {
    const std::string page = read_file(site / "index.html");
    if (!page.empty()) {
      ++seen->pages;
      if (page.rfind("<!DOCTYPE html>\n", 0) != 0 || !ends_with(page, "</body>\n</html>\n")) {
        seen->faults.push_back("a page of " + std::to_string(page.size()) + " bytes, not whole");
      }
    }
    const std::string json = read_file(site / "reviews.json");
    if (json.empty()) continue;
    ++seen->jsons;
    if (!ends_with(json, "\n]}\n")) {
      seen->faults.push_back("a JSON file of " + std::to_string(json.size()) + " bytes, not whole");
      continue;
    }
    const std::vector<std::string> objects = json_objects(json);
    const std::string count = "\"count\":" + std::to_string(objects.size()) + ",";
    if (json.find(count) == std::string::npos)
      seen->faults.push_back("a count that is not " + count);
    std::set<std::string> once;
    for (const std::string& object : objects) {
      if (known.count(object) == 0) seen->faults.push_back("a review no door wrote: " + object);
      if (!once.insert(object).second) seen->faults.push_back("a review twice: " + object);
    }
  }
}

TEST(ReviewsWebProgramTest, WholeFilesWhileDoorsAppendAndTheSysopDeletes) {
  e2e::DoorDirectory directory("sonavex-web");
  const fs::path bbs = fs::path(directory.path()) / "bbs", site = bbs / "site";
  fs::create_directories(site);
  // Every review any door may write, as the export's line.
  std::map<std::string, int> known;
  std::string data;
  for (int i = 0; i < first_reviews; ++i) {
    const AlbumReview review = append_review_content('I', 0, i);
    const ReviewBytes bytes = review_encode(review);
    data.append(bytes.begin(), bytes.end());
    known[review_json_line(review)] = 1;
  }
  for (int id = 0; id < doors; ++id) {
    for (int i = 0; i < reviews_each; ++i)
      known[review_json_line(append_review_content('W', id, i))] = 1;
  }
  std::ofstream(bbs / "sonavex.dat", std::ios::binary) << data;
  Child first = spawn(bbs, {SONAVEX_REVIEWS, "web", "site"}, "web0");
  ASSERT_EQ(first.process.wait(), 0) << read_file(bbs.parent_path() / "web0.err");

  std::atomic<bool> stop{false};
  Seen seen;
  std::thread reader(read_while_written, site, std::cref(known), std::cref(stop), &seen);
  std::vector<Child> children;
  for (int id = 0; id < doors; ++id) {
    children.push_back(spawn(bbs, {APPEND_WORKER, std::to_string(id), std::to_string(reviews_each)},
                             "door" + std::to_string(id)));
  }
  int runs = 0;
  for (int round = 1; round <= 30; ++round) {
    Child web = spawn(bbs, {SONAVEX_REVIEWS, "web", "site"}, "web" + std::to_string(round));
    EXPECT_EQ(web.process.wait(), 0)
        << read_file(bbs.parent_path() / ("web" + std::to_string(round) + ".err"));
    ++runs;
    if (round % 3 == 0) {
      Child deletion = spawn(bbs, {SONAVEX_REVIEWS, "delete", std::to_string(round)}, "delete");
      EXPECT_EQ(deletion.process.wait(), 0) << read_file(bbs.parent_path() / "delete.err");
    }
  }
  for (Child& child : children) EXPECT_EQ(child.process.wait(), 0);
  Child last = spawn(bbs, {SONAVEX_REVIEWS, "web", "site"}, "web-last");
  EXPECT_EQ(last.process.wait(), 0);
  stop = true;
  reader.join();

  EXPECT_EQ(seen.faults, std::vector<std::string>{});
  EXPECT_GT(seen.pages, runs);
  EXPECT_GT(seen.jsons, runs);
  // The last site is the data file as it ended: the same reviews, newest first.
  const std::string final_data = read_file(bbs / "sonavex.dat");
  std::vector<std::string> expected;
  for (std::size_t at = final_data.size(); at >= review_record_size; at -= review_record_size) {
    ReviewBytes bytes{};
    std::copy_n(final_data.begin() + static_cast<std::ptrdiff_t>(at - review_record_size),
                bytes.size(), bytes.begin());
    expected.push_back(review_json_line(review_decode(bytes)));
  }
  EXPECT_EQ(expected.size(), static_cast<std::size_t>(first_reviews + doors * reviews_each - 10));
  EXPECT_EQ(json_objects(read_file(site / "reviews.json")), expected);
  for (const auto& entry : fs::directory_iterator(site)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "index.html" || name == "reviews.json" || name == "reviews.atom") << name;
  }
}

}  // namespace
}  // namespace sonavex
