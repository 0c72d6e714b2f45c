// The key of a review: made from its content as every board stores it, read back only as written;
// and the door's reading of the origins in the network state.

#include "app/review_key.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc/cp437.h"

#include "app/review_origin.h"

namespace sonavex {
namespace {

AlbumReview review_of(std::string_view title) {
  AlbumReview review;
  review.title = title;
  review.artist = "Artist";
  review.entered_by = "JOHN DOE";
  return review;
}

TEST(ReviewKeyTest, Sha256OfKnownTexts) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    const Sha256 digest = review_key_sha256(c.text);
    ReviewDigest first{}, second{};
    std::copy_n(digest.begin(), 16, first.begin());
    std::copy_n(digest.begin() + 16, 16, second.begin());
    EXPECT_EQ(review_key_hex(first) + review_key_hex(second), c.digest) << c.text.size();
  }
}

// The digest sees what every board stores: control characters as ".", nothing of the bytes after
// a field's text, and a field's end (a character moved from one field to the next is another
// review).
TEST(ReviewKeyTest, DigestIsOfTheContentAsStored) {
  AlbumReview with_controls = review_of("Blue\x1b[2J Train\x7f");
  AlbumReview as_stored = review_of(cp437_printable("Blue\x1b[2J Train\x7f"));
  EXPECT_EQ(review_key_digest(with_controls), review_key_digest(as_stored));
  ReviewBytes bytes = review_encode(as_stored);
  bytes[30] = 'x';  // after the title's text
  EXPECT_EQ(review_key_digest(review_decode(bytes)), review_key_digest(as_stored));
  AlbumReview moved = as_stored;
  moved.title = "Blue.[2J Trai";
  moved.artist = "n.Artist";
  EXPECT_NE(review_key_digest(moved), review_key_digest(as_stored));
  AlbumReview other = as_stored;
  other.entered_by = "JOHN DOF";
  EXPECT_NE(review_key_digest(other), review_key_digest(as_stored));
}

TEST(ReviewKeyTest, KeysReadBackOnlyAsWritten) {
  ReviewDigest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(i * 17);
  const std::string key = review_key_text(digest, 12);
  EXPECT_EQ(key, "00112233445566778899aabbccddeeff-12");
  ReviewDigest read{};
  std::uint64_t occurrence = 0;
  ASSERT_TRUE(review_key_parse(key, &read, &occurrence));
  EXPECT_EQ(read, digest);
  EXPECT_EQ(occurrence, 12u);
  ASSERT_TRUE(review_key_parse(review_key_text(digest, 999999), &read, &occurrence));
  const std::string hex = "00112233445566778899aabbccddeeff";
  const std::vector<std::string> bad_keys = {hex,
                                             hex + "-",
                                             hex + "-01",
                                             hex + "-+1",
                                             hex + "--1",
                                             hex + "-1000000",
                                             hex + "-1 ",
                                             "00112233445566778899AABBCCDDEEFF-0",
                                             hex.substr(1) + "-0",
                                             hex + "0-0",
                                             "x" + hex.substr(1) + "-0",
                                             hex + "-1x",
                                             std::string()};
  for (const std::string& bad : bad_keys) {
    EXPECT_FALSE(review_key_parse(bad, &read, &occurrence)) << bad;
  }
}

// The door reads the origins of the reviews held here (present, or in the middle of an import)
// and only those; its own board's, those gone and lines it cannot read are no origin.
TEST(ReviewKeyTest, DoorReadsTheOriginsOfTheImportedReviews) {
  const AlbumReview a = review_of("a"), b = review_of("b"), c = review_of("c"), d = review_of("d"),
                    e = review_of("e");
  const auto key = [](const AlbumReview& r) { return review_key_text(review_key_digest(r), 0); };
  const std::string text =
      "sonavex-net 1\nboard 21:1/200\ncounter 9\npackets 1\nlink * 3\n"
      "k " +
      key(a) +
      " p 1 21:1/100 21:1/100\n"
      "k " +
      key(b) +
      " p 2 21:1/200 -\n"
      "k " +
      key(c) +
      " d 3 21:1/100 21:1/100\n"
      "k " +
      key(d) +
      " i 4 fsx@3:2/1 21:1/100\n"
      "k " +
      key(e) +
      " p 5\n"
      "garbage\n";
  ReviewOrigins origins = review_origins_parse(text);
  EXPECT_EQ(review_origin_find(origins, a), "21:1/100");
  EXPECT_EQ(review_origin_find(origins, b), "");
  EXPECT_EQ(review_origin_find(origins, c), "");
  EXPECT_EQ(review_origin_find(origins, d), "fsx@3:2/1");
  EXPECT_EQ(review_origin_find(origins, e), "");
  EXPECT_EQ(origins.boards.size(), 2u);
  ReviewOrigins other = review_origins_parse("sonavex-net 2\nk " + key(a) + " p 1 x y\n");
  EXPECT_EQ(review_origin_find(other, a), "");
}

// A board's name in the network.
TEST(ReviewKeyTest, BoardNames) {
  for (const char* good :
       {"21:1/100", "21:1/100.5@fsxnet", "The-Pit", "a", "012345678901234567890123456789"}) {
    EXPECT_TRUE(review_board_name_good(good)) << good;
  }
  for (const char* bad : {"", "The Pit", "a_b", "a\tb", "caf\xc3\xa9",
                          "0123456789012345678901234567890", "a*", "-\x1b[2J"}) {
    EXPECT_FALSE(review_board_name_good(bad)) << bad;
  }
}

// The door sends an origin to the caller's line: a state written by hand or damaged cannot put
// an escape sequence or any other word there.
TEST(ReviewKeyTest, AnOriginThatIsNoBoardsNameIsNone) {
  const AlbumReview a = review_of("a"), b = review_of("b"), c = review_of("c");
  const auto line = [](const AlbumReview& r, std::string_view origin) {
    return "k " + review_key_text(review_key_digest(r), 0) + " p 1 " + std::string(origin) +
           " 21:1/100\n";
  };
  ReviewOrigins origins =
      review_origins_parse("sonavex-net 1\nboard 21:1/200\n" + line(a, "\x1b]0;owned\x07") +
                           line(b, std::string(31, 'x')) + line(c, "21:1/100"));
  EXPECT_EQ(review_origin_find(origins, a), "");
  EXPECT_EQ(review_origin_find(origins, b), "");
  EXPECT_EQ(review_origin_find(origins, c), "21:1/100");
}

}  // namespace
}  // namespace sonavex
