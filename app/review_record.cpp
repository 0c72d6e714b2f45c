#include "app/review_record.h"

#include "platform/dos_file.h"

namespace sonavex {

bool file_exists(std::string_view name) {
  std::uint8_t attributes = 0;
  if (file_find(name, &attributes) != dos_ok) return false;
  return (attributes & (attr_hidden | attr_system | attr_volume | attr_directory)) == 0;
}

void write_seed_review() {}

}  // namespace sonavex
