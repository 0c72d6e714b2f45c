/*
 * Turns review content into text that can serve as a lasting name. A review's fields are joined
 * into one unambiguous string, which is hashed together with a fixed namespace and cut down to a
 * UUID; repeated content gets a number added before hashing. The results depend on the arguments
 * alone, so a change to any step here changes ids already given out.
 */
#include "reviews/review_digest.h"

#include "reviews/review_fields.h"

namespace sonavex {
namespace {

// The namespace of review ids (a random UUID of the program's own, fixed for good: changing it
// changes every id a feed reader has seen).
constexpr std::array<std::uint8_t, 16> review_namespace = {
    0x6b, 0x1f, 0x3c, 0x52, 0x9e, 0x0d, 0x4a, 0x47, 0xb2, 0x58, 0x1d, 0xc3, 0x70, 0x8e, 0xa5, 0x19,
};

}  // namespace

// Takes three bytes at a time as four characters. The 32 bytes of a SHA-256 digest make ten full
// groups and one of two bytes: 44 characters, the last a "=".
std::string review_digest_base64(const Sha256& digest) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < digest.size(); i += 3) {
    const std::size_t left = digest.size() - i;
    const std::uint32_t group = std::uint32_t{digest[i]} << 16 |
                                (left > 1 ? std::uint32_t{digest[i + 1]} << 8 : 0) |
                                (left > 2 ? digest[i + 2] : 0);
    text.push_back(alphabet[group >> 18 & 63]);
    text.push_back(alphabet[group >> 12 & 63]);
    text.push_back(left > 1 ? alphabet[group >> 6 & 63] : '=');
    text.push_back(left > 2 ? alphabet[group & 63] : '=');
  }
  return text;
}

std::string review_digest_uuid(std::string_view name) {
  std::string input(review_namespace.begin(), review_namespace.end());
  input += name;
  Sha256 digest = review_key_sha256(input);
  digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x80);  // version 8
  digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);  // variant 10
  const std::string hex = review_key_hex(digest);
  // Uses the first 32 hex digits, half of the digest. With the prefix the id is 45 characters
  // long, the length is_review_id in the feed expects.
  return "urn:uuid:" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

std::string review_digest_content(const AlbumReview& review) {
  std::string content;
  for (std::size_t i = 0; i < review_field_count; ++i) {
    const std::string_view text = review_field_text(review, i);
    // The length keeps neighbouring fields apart: "ab","c" and "a","bc" would otherwise join to
    // the same content and share an id.
    content.push_back(static_cast<char>(text.size()));
    content += text;
  }
  return content;
}

std::string review_digest_id(std::string_view content, std::uint64_t occurrence) {
  // 0 and 1 both give the plain id; a third equal review hashes its content followed by "#3".
  if (occurrence <= 1) return review_digest_uuid(content);
  return review_digest_uuid(std::string(content) + "#" + std::to_string(occurrence));
}

}  // namespace sonavex
