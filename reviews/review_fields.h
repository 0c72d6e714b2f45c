#pragma once
// The nine fields of the review record by name and number, for the formats that name them.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/review_record.h"

namespace sonavex {

struct ReviewField {
  std::string_view name;  // the record's own name of the field ("comment_line_1")
  std::size_t capacity;   // characters it holds
};

constexpr std::size_t review_field_count = 9;
// The fields in the order of the record.
extern const std::array<ReviewField, review_field_count> review_fields;

// The text of field index (0-8) of review.
std::string_view review_field_text(const AlbumReview& review, std::size_t index);
// Stores text in field index (0-8); a longer text keeps its first characters.
void review_field_set(AlbumReview& review, std::size_t index, std::string_view text);
// The index of the field called name; -1 when no field has that name.
int review_field_index(std::string_view name);
// Stores the nine fields given in UTF-8, each turned into code page 437 as the door's input turns
// typed text; false with the error ("title has 81 characters, at most 80") and review unchanged
// when one is too long for its field.
bool review_fields_store(const std::array<std::string, review_field_count>& utf8,
                         AlbumReview* review, std::string* error);

}  // namespace sonavex
