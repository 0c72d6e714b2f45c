#pragma once
// The key a review keeps in the network of boards that share their reviews: made from the
// review's content and which of several equal reviews it is, so that every board that holds it
// finds the same key again from the record alone (a board that has lost its network state, a
// review copied by an export and an import), while two equal reviews written twice are two.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/review_record.h"

namespace sonavex {

using Sha256 = std::array<std::uint8_t, 32>;

// The SHA-256 digest of the bytes (FIPS 180-4).
Sha256 review_key_sha256(std::string_view bytes);

// The first half of a SHA-256 digest: what names a review's content.
using ReviewDigest = std::array<std::uint8_t, 16>;

// The digest of the review's content: its nine texts as every board stores them, control
// characters as "." (the form an export, an import and a packet carry), each after its length.
ReviewDigest review_key_digest(const AlbumReview& review);

// A review's key: 32 lower-case hex digits of the digest, "-", and the review's number among the
// equal reviews of its board, from 0 ("3f...a1-0").
std::string review_key_text(const ReviewDigest& digest, std::uint64_t occurrence);
// Reads a key written by review_key_text; false for any other text (upper-case digits, a number
// with a sign or a leading zero, one above 999999).
bool review_key_parse(std::string_view text, ReviewDigest* digest, std::uint64_t* occurrence);

// The lower-case hex digits of a digest (32 of a review's, 64 of a whole SHA-256).
std::string review_key_hex(std::span<const std::uint8_t> digest);

}  // namespace sonavex
