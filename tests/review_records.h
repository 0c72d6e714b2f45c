#pragma once
// A data file's bytes made from reviews and read back, for the tests that run the sysop's tool
// and the doors on a real file.

#include <algorithm>
#include <string>
#include <vector>

#include "app/review_record.h"

namespace sonavex {

// The records of the reviews, one after another, as the data file holds them.
inline std::string encode_all(const std::vector<AlbumReview>& reviews) {
  std::string data;
  for (const AlbumReview& review : reviews) {
    const ReviewBytes bytes = review_encode(review);
    data.append(bytes.begin(), bytes.end());
  }
  return data;
}

// The whole records of data; a fragment at its end is left out.
inline std::vector<AlbumReview> decode_all(const std::string& data) {
  std::vector<AlbumReview> reviews;
  for (std::size_t at = 0; at + review_record_size <= data.size(); at += review_record_size) {
    ReviewBytes bytes{};
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), bytes.size(), bytes.begin());
    reviews.push_back(review_decode(bytes));
  }
  return reviews;
}

}  // namespace sonavex
