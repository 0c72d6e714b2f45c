/*
 * Turns a review into a short text key and reads such a key back. The nine fields are joined into
 * one string, hashed with SHA-256 and cut to 16 bytes; the key is those bytes in hex followed by
 * the review's number among its equals. Nothing but constants is shared, so equal content gives an
 * equal digest on any machine. Changing the field order, the length bytes or the replacement of
 * control characters changes the digests, and keys already written would no longer match their
 * reviews.
 */
#include "app/review_key.h"

#include <algorithm>
#include <tuple>

#include "platform/pc/cp437.h"

namespace sonavex {
namespace {

// Round t of compress adds entry t, so both the values and their order are fixed: one altered
// digit gives different digests.
constexpr std::array<std::uint32_t, 64> round_constants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be from 1 to 31, since 0 would shift left by the full 32 bits, which is undefined. The
// calls here use 2 to 25.
std::uint32_t rotate_right(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// FIPS 180-4 6.2.2: one 64-byte block into the hash value.
void compress(std::array<std::uint32_t, 8>& h, const std::uint8_t* block) {
  std::array<std::uint32_t, 64> w{};
  for (int t = 0; t < 16; ++t) {
    // Bytes are read high end first whatever the host's order: 61 62 63 80 becomes 61626380h.
    // Widening to unsigned before the shift keeps a byte of 80h or more out of the sign bit of an
    // int.
    w[t] = std::uint32_t{block[4 * t]} << 24 | std::uint32_t{block[4 * t + 1]} << 16 |
           std::uint32_t{block[4 * t + 2]} << 8 | block[4 * t + 3];
  }
  for (int t = 16; t < 64; ++t) {
    const std::uint32_t s0 =
        rotate_right(w[t - 15], 7) ^ rotate_right(w[t - 15], 18) ^ (w[t - 15] >> 3);
    const std::uint32_t s1 =
        rotate_right(w[t - 2], 17) ^ rotate_right(w[t - 2], 19) ^ (w[t - 2] >> 10);
    // Each word needs earlier ones, so t must rise. The sums here and in the rounds wrap at 32
    // bits by design, which unsigned arithmetic guarantees.
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  std::array<std::uint32_t, 8> v = h;
  for (int t = 0; t < 64; ++t) {
    const std::uint32_t s1 =
        rotate_right(v[4], 6) ^ rotate_right(v[4], 11) ^ rotate_right(v[4], 25);
    const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const std::uint32_t t1 = v[7] + s1 + choice + round_constants[t] + w[t];
    const std::uint32_t s0 =
        rotate_right(v[0], 2) ^ rotate_right(v[0], 13) ^ rotate_right(v[0], 22);
    const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    const std::uint32_t t2 = s0 + majority;
    // The right side is built in full from the old v before it is assigned, so the shift by one
    // place needs no temporaries.
    v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
  }
  // Adding to h instead of replacing it carries the result of earlier blocks into the next, so
  // blocks must be given in order.
  for (int i = 0; i < 8; ++i) h[i] += v[i];
}

// Keys give the number of an equal review in decimal, up to this: no board holds a million equal
// reviews, and a packet's key stays short.
constexpr std::uint64_t highest_occurrence = 999999;

}  // namespace

Sha256 review_key_sha256(std::string_view bytes) {
  std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t at = 0;
  for (; at + 64 <= bytes.size(); at += 64) compress(h, data + at);
  // The padding: a 1 bit, zeros, and the length in bits as 64 bits, big-endian (5.1.1).
  std::array<std::uint8_t, 128> tail{};
  // From 0 to 63 bytes remain; a text of exact blocks, or an empty one, still gets a padding
  // block.
  const std::size_t rest = bytes.size() - at;
  for (std::size_t i = 0; i < rest; ++i) tail[i] = data[at + i];
  tail[rest] = 0x80;
  // The marker byte and the length need 9 bytes: 55 remaining bytes still fit one block, 56 take a
  // second.
  const std::size_t tail_size = rest + 9 <= 64 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
  // Fills backwards from the last byte. For "abc" the length is 24 bits, so the block ends in 18h.
  for (int i = 0; i < 8; ++i) tail[tail_size - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (std::size_t block = 0; block < tail_size; block += 64) compress(h, tail.data() + block);
  Sha256 digest{};
  for (int i = 0; i < 32; ++i)
    digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

ReviewDigest review_key_digest(const AlbumReview& review) {
  const std::string_view fields[] = {
      review.title,          review.artist,         review.label,
      review.year,           review.category,       review.rating,
      review.comment_line_1, review.comment_line_2, review.entered_by,
  };
  std::string content;
  for (std::string_view field : fields) {
    // The length keeps field borders in the hash: "ab","c" gives 2ab1c but "a","bc" gives 1a2bc.
    // One byte tells lengths apart only below 256.
    content.push_back(static_cast<char>(field.size()));
    content += cp437_printable(field);
  }
  const Sha256 full = review_key_sha256(content);
  ReviewDigest digest{};
  std::copy_n(full.begin(), digest.size(), digest.begin());
  return digest;
}

std::string review_key_hex(std::span<const std::uint8_t> digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : digest) {
    hex.push_back(digits[byte >> 4]);
    hex.push_back(digits[byte & 15]);
  }
  return hex;
}

// The number is not checked here; one above highest_occurrence gives a key that review_key_parse
// refuses.
std::string review_key_text(const ReviewDigest& digest, std::uint64_t occurrence) {
  return review_key_hex(digest) + "-" + std::to_string(occurrence);
}

// Both results are written only on success, so a refused text leaves the caller's values
// untouched.
bool review_key_parse(std::string_view text, ReviewDigest* digest, std::uint64_t* occurrence) {
  constexpr std::size_t hex_digits = 2 * std::tuple_size_v<ReviewDigest>;
  // Allows 34 to 39 characters: 32 hex digits, the dash and one to six decimal digits. The length
  // is tested first, so the look at the dash stays inside the text.
  if (text.size() < hex_digits + 2 || text.size() > hex_digits + 7 || text[hex_digits] != '-') {
    return false;
  }
  const auto nibble = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  ReviewDigest read{};
  for (std::size_t i = 0; i < hex_digits; ++i) {
    const int value = nibble(text[i]);
    if (value < 0) return false;
    // The first digit of a pair moves up when the second arrives: "a1" gives 10, then 10 * 16 + 1
    // = 161.
    read[i / 2] = static_cast<std::uint8_t>(read[i / 2] << 4 | value);
  }
  const std::string_view number = text.substr(hex_digits + 1);
  // A lone "0" passes but "01" does not, so each number has one spelling and equal keys are equal
  // texts.
  if (number.size() > 1 && number[0] == '0') return false;
  std::uint64_t value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return false;
    // At most six digits get this far, so the value cannot overflow.
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > highest_occurrence) return false;
  *digest = read;
  *occurrence = value;
  return true;
}

}  // namespace sonavex
