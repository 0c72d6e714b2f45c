#pragma once
// Text for the web: review text in HTML and XML, and times as feeds write them.

#include <cstdint>
#include <string>
#include <string_view>

namespace sonavex {

// Appends UTF-8 text with &, <, >, " and ' as character references, so that it stays text in an
// HTML or XML element and in a quoted attribute alike.
void review_markup_escape(std::string_view utf8, std::string& out);

// Appends code page 437 text as review_markup_escape does its UTF-8 form; control characters
// (00h-1Fh, 7Fh) become "." as everywhere the tool shows text, so none reaches a page or a feed.
void review_markup_text(std::string_view cp437, std::string& out);

// Appends the element tag holding markup (text already escaped, or elements) and a line end:
// "<tag>markup</tag>\n".
void review_markup_element(std::string_view tag, std::string_view markup, std::string& out);

// The time (seconds since 1970-01-01 UTC) as RFC 3339 writes it in UTC: "2026-12-25T21:04:11Z".
std::string review_markup_time(std::int64_t seconds);
// The same as a person reads it: "2026-12-25 21:04 UTC".
std::string review_markup_time_shown(std::int64_t seconds);
// The seconds of an RFC 3339 UTC time as review_markup_time writes it; false for anything else.
bool review_markup_parse_time(std::string_view text, std::int64_t* seconds);

}  // namespace sonavex
