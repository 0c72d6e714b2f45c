/*
 * Puts one MemoryLine behind the host line interface. The service hands out a handle at each
 * opening, and all handles work on the same shared struct, so a test sets conditions and reads
 * results there while the door sends and receives. Output passes from send through queued to sent,
 * with send_queued deciding when the far side takes it.
 */
#include "platform/testing/memory_line.h"

#include <algorithm>
#include <memory>

#include "platform/pc/cp437_utf8.h"

namespace sonavex {
namespace {

// What the door holds when it opens a line: every open leads to the one line in memory.
class MemoryLineHandle : public HostLine {
 public:
  explicit MemoryLineHandle(MemoryLine& line) : line_(line) {}
  // The door closes a line by destroying its handle, so closes is counted here.
  ~MemoryLineHandle() override { ++line_.closes; }
  std::size_t receive(std::uint8_t* buffer, std::size_t max) override {
    ++line_.receives;
    // The smallest of three limits wins: with room for 100, 40 bytes waiting and a limit of 16,
    // three calls give 16, 16 and 8.
    const std::size_t n = std::min({max, line_.input.size(), line_.receive_limit});
    std::copy_n(line_.input.begin(), n, buffer);
    line_.input.erase(0, n);
    return n;
  }
  void send(const std::uint8_t* data, std::size_t count) override {
    if (!line_.carrier) return;
    if (line_.utf8) {
      cp437_append_utf8(data, count, line_.queued);
    } else {
      line_.queued.append(reinterpret_cast<const char*>(data), count);
    }
    if (!line_.queue_until_wait) send_queued();
  }
  void flush() override { send_queued(); }
  void set_utf8(bool on) override { line_.utf8 = on; }
  bool carrier() override { return line_.carrier; }
  int poll_fd() const override { return -1; }
  bool wants_write() const override { return !line_.queued.empty() && line_.carrier; }
  bool output_full() const override {
    return line_.carrier && line_.queued.size() >= line_.full_at;
  }
  void send_queued() override {
    // The queue is dropped before the blocking tests, so a lost carrier empties it even on a
    // blocked line.
    if (!line_.carrier) line_.queued.clear();
    // One is used up at every sending, even with nothing queued, and flushes count too.
    if (line_.blocked_sends > 0) {
      --line_.blocked_sends;
      return;
    }
    if (line_.blocked) return;
    line_.sent += line_.queued;
    line_.queued.clear();
  }
  void set_line(std::uint32_t bps, int data_bits, char parity, int stop_bits) override {
    line_.bps = bps;
    line_.data_bits = data_bits;
    line_.parity = parity;
    line_.stop_bits = stop_bits;
  }
  void set_modem_control(bool dtr, bool rts) override {
    ++line_.modem_control_calls;
    line_.dtr = dtr;
    line_.rts = rts;
  }

 private:
  MemoryLine& line_;
};

// Every target leads to the one line in memory, which is no file of the process's.
class MemoryLineService : public HostLineService {
 public:
  void lead_to(MemoryLine& line) { line_ = &line; }
  std::unique_ptr<HostLine> open(const LineTarget& target) override {
    // Recorded before the failure test, so refused openings are listed but not counted in opens.
    line_->targets.push_back(target);
    if (line_->fail_open) return nullptr;
    ++line_->opens;
    return std::make_unique<MemoryLineHandle>(*line_);
  }
  bool is_device(const LineTarget&, std::uint64_t rdev) override {
    // Device 0 means none and must not match an rdev of 0.
    return line_->device != 0 && line_->device == rdev;
  }
  bool shares_file(const LineTarget&, int) override { return false; }
  std::string describe(const LineTarget& target) override {
    switch (target.kind) {
      case LineTarget::Kind::stdio:
        return "standard I/O (memory)";
      case LineTarget::Kind::descriptor:
        return "descriptor " + std::to_string(target.fd) + " (memory)";
      case LineTarget::Kind::device:
        return "device " + target.path + " (memory)";
    }
    return {};
  }

 private:
  MemoryLine* line_ = nullptr;
};

MemoryLineService service;

}  // namespace

void memory_line_install(MemoryLine& line) {
  // The line is set before the service is installed, because open uses line_ without a test for
  // null.
  service.lead_to(line);
  host_line_install(&service);
}

}  // namespace sonavex
