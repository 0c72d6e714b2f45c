/*
 * Ties the field numbers 0 to 8 to the members of the record: a table gives each number its name
 * and capacity, and one switch reaches the member itself. Reading and setting a field both go
 * through that switch, so the table and the switch must keep the same order. Storing a whole
 * record converts and measures all nine texts first and writes only then.
 */
#include "reviews/review_fields.h"

#include "reviews/review_text.h"

namespace sonavex {

const std::array<ReviewField, review_field_count> review_fields = {{
    {"title", decltype(AlbumReview::title)::capacity},
    {"artist", decltype(AlbumReview::artist)::capacity},
    {"label", decltype(AlbumReview::label)::capacity},
    {"year", decltype(AlbumReview::year)::capacity},
    {"category", decltype(AlbumReview::category)::capacity},
    {"rating", decltype(AlbumReview::rating)::capacity},
    {"comment_line_1", decltype(AlbumReview::comment_line_1)::capacity},
    {"comment_line_2", decltype(AlbumReview::comment_line_2)::capacity},
    {"entered_by", decltype(AlbumReview::entered_by)::capacity},
}};

namespace {

// Calls visit with field index of review, whatever its capacity.
template <typename Review, typename Visit>
void with_field(Review& review, std::size_t index, Visit visit) {
  // The members may differ in type, so callers pass a generic lambda that is instantiated for each
  // of them.
  switch (index) {
    case 0:
      return visit(review.title);
    case 1:
      return visit(review.artist);
    case 2:
      return visit(review.label);
    case 3:
      return visit(review.year);
    case 4:
      return visit(review.category);
    case 5:
      return visit(review.rating);
    case 6:
      return visit(review.comment_line_1);
    case 7:
      return visit(review.comment_line_2);
    // Index 8 and anything above it end here, so callers must keep to 0-8.
    default:
      return visit(review.entered_by);
  }
}

}  // namespace

std::string_view review_field_text(const AlbumReview& review, std::size_t index) {
  std::string_view text;
  with_field(review, index, [&](const auto& field) { text = field.view(); });
  return text;
}

void review_field_set(AlbumReview& review, std::size_t index, std::string_view text) {
  with_field(review, index, [&](auto& field) { field = text; });
}

int review_field_index(std::string_view name) {
  for (std::size_t i = 0; i < review_fields.size(); ++i) {
    if (review_fields[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool review_fields_store(const std::array<std::string, review_field_count>& utf8,
                         AlbumReview* review, std::string* error) {
  std::array<std::string, review_field_count> values;
  for (std::size_t i = 0; i < review_field_count; ++i) {
    values[i] = review_text_from_utf8(utf8[i]);
    // Measured after the conversion, since UTF-8 bytes are not characters: five "é" are ten bytes
    // but 5 characters, one more than year holds.
    if (values[i].size() > review_fields[i].capacity) {
      *error = std::string(review_fields[i].name) + " has " + std::to_string(values[i].size()) +
               " characters, at most " + std::to_string(review_fields[i].capacity);
      return false;
    }
  }
  // Reached only when all nine texts fit, so review_field_set cuts nothing here.
  for (std::size_t i = 0; i < review_field_count; ++i) review_field_set(*review, i, values[i]);
  return true;
}

}  // namespace sonavex
