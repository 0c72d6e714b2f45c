#pragma once
// The contents the concurrent-append test expects: every field of every review filled to its
// capacity with text naming its writer, its number and the field, so a record that two writers
// overlapped or tore can never pass for a whole one.

#include <string>

#include "app/review_record.h"

namespace sonavex {

// Field index (0-8) of a review: text of exactly capacity characters.
inline std::string append_field_text(char writer_kind, int writer, int review, int field,
                                     std::size_t capacity) {
  const std::string unit = std::string(1, writer_kind) + std::to_string(writer) + "." +
                           std::to_string(review) + "." + std::to_string(field) + " ";
  std::string text;
  while (text.size() < capacity) text += unit;
  text.resize(capacity);
  return text;
}

inline AlbumReview append_review_content(char writer_kind, int writer, int review) {
  AlbumReview r;
  auto field = [&](int index, std::size_t capacity) {
    return append_field_text(writer_kind, writer, review, index, capacity);
  };
  r.title = field(0, 40);
  r.artist = field(1, 40);
  r.label = field(2, 20);
  r.year = field(3, 4);
  r.category = field(4, 20);
  r.rating = field(5, 10);
  r.comment_line_1 = field(6, 76);
  r.comment_line_2 = field(7, 76);
  r.entered_by = field(8, 35);
  return r;
}

}  // namespace sonavex
