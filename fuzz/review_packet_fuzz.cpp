// The packet reader of sonavex-reviews net import over any bytes: an error names its line, and a
// packet taken is within every limit, every key is made from its review, and the packet written
// again reads back the same.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "app/review_key.h"
#include "app/review_origin.h"

#include "reviews/review_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sonavex::ReviewPacket packet;
  std::string error;
  if (!sonavex::review_packet_parse(text, &packet, &error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  if (packet.reviews.size() + packet.withdrawals.size() > sonavex::review_packet_most_lines) {
    std::abort();
  }
  if (!sonavex::review_board_name_good(packet.from)) std::abort();
  std::set<std::string> keys;
  for (const sonavex::PacketReview& review : packet.reviews) {
    sonavex::ReviewDigest digest{};
    std::uint64_t occurrence = 0;
    if (!sonavex::review_key_parse(review.key, &digest, &occurrence)) std::abort();
    if (digest != sonavex::review_key_digest(review.review)) std::abort();
    if (!sonavex::review_board_name_good(review.origin)) std::abort();
    for (char c : std::string(review.review.title) + std::string(review.review.entered_by)) {
      if (static_cast<unsigned char>(c) < 32 || c == 127) std::abort();
    }
    if (!keys.insert(review.key).second) std::abort();
  }
  for (const sonavex::PacketWithdrawal& withdrawal : packet.withdrawals) {
    if (!keys.insert(withdrawal.key).second) std::abort();
  }
  sonavex::ReviewPacket again;
  if (!sonavex::review_packet_parse(sonavex::review_packet_text(packet), &again, &error) ||
      !(again == packet)) {
    std::abort();
  }
  return 0;
}
