// Packets: what one board writes another reads back exactly (every code page 437 letter, keys
// that check), and a name is a board's name only within its rule.

#include "reviews/review_packet.h"

#include <gtest/gtest.h>

#include "platform/pc/cp437.h"

#include "app/review_key.h"

namespace sonavex {
namespace {

TEST(ReviewPacketTest, WhatOneBoardWritesAnotherReadsBack) {
  // Every byte a field can hold, in fields of their full length: the packet carries them as UTF-8
  // and the reader stores them as the writer has them, control characters as ".".
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  AlbumReview review;
  review.title = all.substr(0, 40);
  review.artist = all.substr(40, 40);
  review.label = all.substr(80, 20);
  review.year = all.substr(100, 4);
  review.category = all.substr(104, 20);
  review.rating = "\"\\\x1b[2J";
  review.comment_line_1 = all.substr(124, 76);
  review.comment_line_2 = all.substr(200, 55) + "\xff";
  review.entered_by = std::string(35, '\xdb');
  ReviewPacket packet;
  packet.from = "21:1/100@fsxNet";
  packet.to = "21:1/200";
  packet.made = "2026-12-25T21:04:11Z";
  packet.reviews.push_back(
      {review_key_text(review_key_digest(review), 3), "21:1/100@fsxNet", review});
  packet.withdrawals.push_back({review_key_text(review_key_digest(AlbumReview{}), 0), "x"});
  const std::string text = review_packet_text(packet);
  EXPECT_LT(text.find('\n', text.find('\n') + 1), text.find('\n') + 1 + review_packet_longest_line);
  ReviewPacket back;
  std::string error;
  ASSERT_TRUE(review_packet_parse(text, &back, &error)) << error;
  AlbumReview stored = review;
  for (auto* field : {&stored.title, &stored.artist}) *field = cp437_printable(*field);
  stored.label = cp437_printable(review.label);
  stored.year = cp437_printable(review.year);
  stored.category = cp437_printable(review.category);
  stored.rating = cp437_printable(review.rating);
  stored.comment_line_1 = cp437_printable(review.comment_line_1);
  stored.comment_line_2 = cp437_printable(review.comment_line_2);
  packet.reviews[0].review = stored;
  EXPECT_EQ(back, packet);
  // The reader finds the writer's key again from what it stores.
  EXPECT_EQ(review_key_digest(back.reviews[0].review), review_key_digest(review));
}

}  // namespace
}  // namespace sonavex
