/*
 * Reads a text file in 4096-byte chunks and cuts it into lines. Reading a line and testing for the
 * end both go through peek, which refills the buffer and remembers the end in the TextFile, so the
 * two agree on where the text stops.
 */
#include "platform/pc/text_file.h"

namespace sonavex {
namespace {

constexpr char ctrl_z = 0x1A;
constexpr std::size_t max_line = 255;
constexpr std::size_t chunk = 4096;

// The next character without taking it; -1 at the end of the text.
int peek(TextFile& text) {
  if (text.text_end) return -1;
  if (text.next >= text.buffer.size()) {
    if (text.physical_end) {
      text.text_end = true;
      return -1;
    }
    text.buffer.resize(chunk);
    std::size_t got = file_read(text.file, text.buffer.data(), chunk);
    text.buffer.resize(got);
    text.next = 0;
    // A short read counts as the physical end, so no further read follows this chunk.
    if (got < chunk) text.physical_end = true;
    if (got == 0) {
      text.text_end = true;
      return -1;
    }
  }
  char c = text.buffer[text.next];
  if (c == ctrl_z) {
    text.text_end = true;
    return -1;
  }
  // Unsigned, so that byte FFh gives 255 and not the -1 of the end.
  return static_cast<unsigned char>(c);
}

}  // namespace

int text_try_open(std::string_view name, TextFile* text) {
  *text = TextFile{};
  return file_try_open(name, FileMode::read_only, &text->file);
}

void text_read_line(TextFile& text, std::string& line) {
  line.clear();
  for (;;) {
    int c = peek(text);
    if (c < 0) return;
    ++text.next;
    if (c == '\r') {
      // This peek may refill the buffer, so a CR LF pair split between two chunks still ends one
      // line.
      if (peek(text) == '\n') ++text.next;
      return;
    }
    if (c == '\n') return;
    if (line.size() < max_line) line.push_back(static_cast<char>(c));
  }
}

std::string text_read_line(TextFile& text) {
  std::string line;
  text_read_line(text, line);
  return line;
}

bool text_eof(TextFile& text) {
  return peek(text) < 0;
}

void text_close(TextFile& text) {
  file_close(text.file);
}

}  // namespace sonavex
