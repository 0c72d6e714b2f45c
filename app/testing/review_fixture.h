#pragma once
// A test fixture for the review database: the session fixture, and helpers that put reviews into
// the in-memory data file and read them back.

#include <algorithm>
#include <string>
#include <vector>

#include "session/testing/session_fixture.h"

#include "app/review_record.h"

namespace sonavex {

class ReviewTest : public SessionTest {
 protected:
  // A review whose title is "Album n", artist "Artist n" and year 1980 + n.
  static AlbumReview sample_review(int n) {
    AlbumReview review;
    review.title = "Album " + std::to_string(n);
    review.artist = "Artist " + std::to_string(n);
    review.label = "Label " + std::to_string(n);
    review.year = std::to_string(1980 + n);
    review.category = "Hard Rock";
    review.rating = "Average";
    review.comment_line_1 = "First comment of " + std::to_string(n);
    review.comment_line_2 = "Second comment of " + std::to_string(n);
    review.entered_by = "JOHN DOE";
    return review;
  }

  static std::string encoded(const std::vector<AlbumReview>& reviews) {
    std::string bytes;
    for (const AlbumReview& review : reviews) {
      const ReviewBytes record = review_encode(review);
      bytes.append(record.begin(), record.end());
    }
    return bytes;
  }

  // The data file of these reviews, then the tail bytes (a fragment, say).
  void put_reviews(const std::vector<AlbumReview>& reviews, const std::string& tail = {}) {
    machine.files.put(review_file_name, encoded(reviews) + tail);
  }

  void put_sample_reviews(int count) {
    std::vector<AlbumReview> reviews;
    for (int n = 1; n <= count; ++n) reviews.push_back(sample_review(n));
    put_reviews(reviews);
  }

  // The whole records of the data file.
  std::vector<AlbumReview> stored_reviews() const {
    const std::string bytes = machine.files.get(review_file_name);
    std::vector<AlbumReview> reviews;
    for (std::size_t at = 0; at + review_record_size <= bytes.size(); at += review_record_size) {
      ReviewBytes record{};
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), review_record_size,
                  record.begin());
      reviews.push_back(review_decode(record));
    }
    return reviews;
  }

  // How often text occurs in what the caller received.
  int sent_count(std::string_view text) const {
    int count = 0;
    for (std::size_t at = machine.sent().find(text); at != std::string::npos;
         at = machine.sent().find(text, at + 1)) {
      ++count;
    }
    return count;
  }
};

}  // namespace sonavex
