/*
 * Stands in for the host's line by handing out handles that work on a ProbeLine owned by the test.
 * The installed opener picks a probe for each target, and the handle moves bytes from input to the
 * device and from the device through queued to sent. Counters and settings live in the probe, so
 * they can still be read after the handle is closed.
 */
#include "platform/testing/probe_line.h"

#include <algorithm>
#include <memory>

namespace sonavex {
namespace {

class ProbeHandle : public HostLine {
 public:
  explicit ProbeHandle(ProbeLine& probe) : probe_(probe) {}
  ~ProbeHandle() override { ++probe_.closes; }
  std::size_t receive(std::uint8_t* buffer, std::size_t max) override {
    ++probe_.receives;
    // The smallest of the three wins, so a low receive_limit makes long input arrive in pieces.
    std::size_t n = std::min({max, probe_.input.size(), probe_.receive_limit});
    std::copy_n(probe_.input.begin(), n, buffer);
    probe_.input.erase(0, n);
    return n;
  }
  void send(const std::uint8_t* data, std::size_t count) override {
    if (probe_.carrier) probe_.queued.append(reinterpret_cast<const char*>(data), count);
  }
  void flush() override { send_queued(); }
  bool carrier() override { return probe_.carrier; }
  int poll_fd() const override { return -1; }
  bool wants_write() const override { return !probe_.queued.empty() && probe_.carrier; }
  bool output_full() const override {
    return probe_.carrier && probe_.queued.size() >= probe_.full_at;
  }
  void send_queued() override {
    // Losing the carrier discards what is still queued, even while sending is blocked.
    if (!probe_.carrier) probe_.queued.clear();
    // With blocked_sends at 2, two calls move nothing and the third passes the whole queue on,
    // unless blocked is set. A flush counts as a call too.
    if (probe_.blocked_sends > 0) {
      --probe_.blocked_sends;
      return;
    }
    if (probe_.blocked) return;
    probe_.sent += probe_.queued;
    probe_.queued.clear();
  }
  void set_line(std::uint32_t bps, int data_bits, char parity, int stop_bits) override {
    probe_.bps = bps;
    probe_.data_bits = data_bits;
    probe_.parity = parity;
    probe_.stop_bits = stop_bits;
  }
  void set_modem_control(bool dtr, bool rts) override {
    ++probe_.modem_control_calls;
    probe_.dtr = dtr;
    probe_.rts = rts;
  }

 private:
  ProbeLine& probe_;
};

}  // namespace

void probe_line_install(ProbeLine& probe) {
  probe_line_install({}, probe);
}

void probe_line_install(const std::vector<std::pair<std::string, ProbeLine*>>& by_path,
                        ProbeLine& fallback) {
  // The path list is copied into the opener, but the probes are held by address and must outlive
  // it and its handles.
  host_line_set_opener([by_path, &fallback](const LineTarget& target) -> std::unique_ptr<HostLine> {
    ProbeLine* probe = &fallback;
    for (const auto& [path, named] : by_path) {
      if (target.kind == LineTarget::Kind::device && target.path == path) probe = named;
    }
    // The target is noted before fail_open is checked, so refused opens appear in targets but not
    // in opens.
    probe->targets.push_back(target);
    if (probe->fail_open) return nullptr;
    ++probe->opens;
    return std::make_unique<ProbeHandle>(*probe);
  });
}

}  // namespace sonavex
