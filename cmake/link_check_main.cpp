// A program of one library and its dependencies, linked whole: it links only when the library
// calls nothing outside them.
int main() {
  return 0;
}
