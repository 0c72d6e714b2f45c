#pragma once
// The packets that carry reviews between the boards of a network, as files their mailers move
// (binkd): UTF-8 text, one JSON object a line. The first line says what the packet is, its
// version, its sender and how many lines follow; then one line a review and one a withdrawal:
//
//   {"packet":"sonavex-reviews","version":1,"from":"21:1/100","to":"21:1/200",
//    "made":"2026-12-25T21:04:11Z","reviews":1,"withdrawals":1}
//   {"key":"3f...a1-0","origin":"21:1/100","title":"Blue Train",...,"entered_by":"JOHN PUBLIC"}
//   {"withdraw":"9c...07-0","by":"21:1/100"}
//
// ("to" may be left out). A packet is read whole and checked before anything of it is used: a
// packet that breaks any rule gives its first error, with its line, and nothing else.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/review_record.h"

namespace sonavex {

constexpr int review_packet_version = 1;
// A packet holds at most this many reviews and withdrawals together, in at most this many bytes
// (10,000 of the longest reviews fit), each line at most review_packet_longest_line.
constexpr std::size_t review_packet_most_lines = 10000;
constexpr std::uint64_t review_packet_most_bytes = std::uint64_t{16} << 20;
constexpr std::size_t review_packet_longest_line = 4096;
// The extension of a packet's file name (binkd's exec hook matches it).
constexpr std::string_view review_packet_extension = ".svp";

struct PacketReview {
  std::string key;     // review_key_text's, made from the review's content
  std::string origin;  // the board it was written at
  AlbumReview review;  // as this board stores it (code page 437, no control character)
  bool operator==(const PacketReview&) const = default;
};

struct PacketWithdrawal {
  std::string key;
  std::string by;  // the board that withdraws it: the review's own, which wrote it
  bool operator==(const PacketWithdrawal&) const = default;
};

struct ReviewPacket {
  std::string from;  // the board that sent it
  std::string to;    // the board it is for ("" for any)
  std::string made;  // when, as UTC ("2026-12-25T21:04:11Z")
  std::vector<PacketReview> reviews;
  std::vector<PacketWithdrawal> withdrawals;
  bool operator==(const ReviewPacket&) const = default;
};

// The packet's text, each line ended by LF. Its reviews and withdrawals must be within the
// limits (the caller splits a longer list into several packets).
std::string review_packet_text(const ReviewPacket& packet);

// Reads a whole packet: false, with *error ("line 3: ...", "line 0" for the packet as a whole),
// for a text larger than review_packet_most_bytes, a line longer than
// review_packet_longest_line, a first line that is no packet header of this version, bad JSON
// or UTF-8, a field missing, unknown, of the wrong type or longer than its record field, a board
// name that is no name, a key that is not made from its review, a key given twice, or lines
// more or fewer than the header gives (a packet cut short). Text is stored in code page 437:
// control characters, and so escape sequences, become "." as in every import; a character code
// page 437 has no byte for becomes "." as well. *packet is unchanged on a failure.
bool review_packet_parse(std::string_view text, ReviewPacket* packet, std::string* error);

}  // namespace sonavex
