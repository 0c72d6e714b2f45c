// Runs a fuzz target without libFuzzer: every file of the corpus directories given, then
// generated inputs (random bytes, and corpus entries with bytes changed, cut and repeated).
// Options: -runs=N generated inputs (default 1000), -seed=S.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Reads the whole corpus into memory, then hands each input to the target linked in under this
// name. Inputs run one after another in a single process, so a target that aborts ends the run
// before the closing count is printed. One generator, seeded once in main, also drives mutate, so
// each choice depends on the draws before it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// A path that is neither a directory nor a regular file gives no inputs. Subdirectories are not
// entered.
std::vector<std::string> read_corpus(const std::string& path) {
  std::vector<std::string> inputs;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  } else if (std::filesystem::is_regular_file(path, error)) {
    std::ifstream in(path, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

// Changes its own copy, so the corpus entry stays as read. One to eight changes build on each
// other; an emptied input can grow again only through the insertion in case 1.
std::string mutate(std::string input, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  int changes = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < changes; ++i) {
    switch (random() % 5) {
      case 0:
        if (!input.empty()) input[random() % input.size()] = static_cast<char>(byte(random));
        break;
      case 1:
        input.insert(input.begin() + static_cast<long>(input.empty() ? 0 : random() % input.size()),
                     static_cast<char>(byte(random)));
        break;
      case 2:
        if (!input.empty()) input.resize(random() % input.size());
        break;
      case 3:
        // The limit stops growth by repeated doubling. With 10 bytes and from at 7, count is 1 to
        // 3, so the slice ends inside the input.
        if (!input.empty() && input.size() < 100000) {
          std::size_t from = random() % input.size();
          std::size_t count = 1 + random() % (input.size() - from);
          input.insert(random() % input.size(), input.substr(from, count));
        }
        break;
      default:
        // erase cuts the count short at the end of the input.
        if (!input.empty()) input.erase(random() % input.size(), 1 + random() % 4);
        break;
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 1000;
  unsigned seed = 12345;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-runs=", 6) == 0) {
      // Text that is no number gives 0, which leaves only the corpus to run.
      runs = std::atol(argv[i] + 6);
    } else if (std::strncmp(argv[i], "-seed=", 6) == 0) {
      seed = static_cast<unsigned>(std::atol(argv[i] + 6));
    } else {
      std::vector<std::string> more = read_corpus(argv[i]);
      corpus.insert(corpus.end(), more.begin(), more.end());
    }
  }
  for (const std::string& input : corpus) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  for (long run = 0; run < runs; ++run) {
    std::string input;
    // Runs 0, 4, 8 and so on take 0 to 599 random bytes, as does every run without a corpus.
    if (!corpus.empty() && run % 4 != 0) {
      input = mutate(corpus[random() % corpus.size()], random);
    } else {
      input.resize(random() % 600);
      for (char& c : input) c = static_cast<char>(byte(random));
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  std::printf("%zu corpus inputs and %ld generated inputs ran\n", corpus.size(), runs);
  return 0;
}
