#pragma once
// "sonavex-reviews web": the site written into a directory the board's web server serves
// (index.html, reviews.json, reviews.atom) and the snippet for a page of another's. Every file
// is written under a temporary name beside it and renamed into place, so a server serves the
// old file or the new one, never part of one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reviews/review_site.h"

namespace sonavex {

struct ReviewWebRequest {
  std::string dir;      // where index.html and the feeds go; "" for none
  std::string snippet;  // the file of the snippet; "" for none
  std::string url;      // --url: the address the directory is served at, ending in "/"
  bool operator==(const ReviewWebRequest&) const = default;
};

// Reads the words of the command ("web" first): DIR, --snippet FILE and --url URL in any order,
// DIR or --snippet or both. False with *error for anything else.
bool review_web_parse(const std::vector<std::string>& args, ReviewWebRequest* request,
                      std::string* error);

// The time the site is written at: SOURCE_DATE_EPOCH when it is set to a number of seconds (as
// for reproducible builds), else now.
std::int64_t review_web_now();

// Writes text as the file called name: into a new file beside it, on the disk, then renamed over
// it. False with *error ("site/index.html: disk full") when that cannot be done; the file is then
// as it was, and the temporary one is gone.
bool review_web_replace(const std::string& name, std::string_view text, std::string* error);

// Writes what the request asks for; gives the files written, in order, in *written. False with
// *error at the first file that cannot be written (the ones before it are new, the rest as they
// were).
bool review_web_write(const ReviewWebRequest& request, const ReviewSite& site,
                      std::vector<std::string>* written, std::string* error);

}  // namespace sonavex
