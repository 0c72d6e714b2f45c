#pragma once
// Digests of review content beside SHA-256 (FIPS 180-4: review_key_sha256, its hex digits
// review_key_hex): base 64, and the name-based UUID made from it (RFC 9562, version 8 as its
// appendix B.2 builds one), for ids that stay the same as long as the content does.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/review_key.h"
#include "app/review_record.h"

namespace sonavex {

// The digest in base 64 (RFC 4648), as a Content-Security-Policy hash source writes it.
std::string review_digest_base64(const Sha256& digest);

// "urn:uuid:" and the UUID named by name in the namespace of Sonavex's reviews: SHA-256 of the
// namespace and the name, version 8, variant 10.
std::string review_digest_uuid(std::string_view name);

// The review's content: its nine texts, each after its length byte as the record has it (the
// bytes after a field's text carry no meaning and are left out).
std::string review_digest_content(const AlbumReview& review);
// The stable id of a review with that content: its UUID. occurrence counts equal reviews in the
// order of the file from 1; the second and later equal ones get ids of their own.
std::string review_digest_id(std::string_view content, std::uint64_t occurrence);

}  // namespace sonavex
