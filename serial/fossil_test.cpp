#include "serial/fossil.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/pc_bus.h"
#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

// A driver that records every call and answers with the registers given.
std::vector<CpuRegisters> calls;
CpuRegisters answer;

void recording_driver() {
  CpuRegisters& r = cpu_registers();
  calls.push_back(r);
  r.ax = answer.ax;
}

class FossilTest : public ::testing::Test {
 protected:
  FossilTest() {
    fossil_reset();
    calls.clear();
    answer = CpuRegisters{};
    dos_set_vector(0x14, recording_driver);
  }
  ~FossilTest() override { fossil_reset(); }

  TestMachine machine;
};

TEST_F(FossilTest, EveryOperationLoadsItsRegisters) {
  fossil_open(2);
  struct Case {
    const char* name;
    void (*operation)();
    std::uint16_t ax;
    std::uint16_t bx;
  };
  const Case cases[] = {
      {"set baud 300", [] { fossil_set_baud(300); }, 0x0043, 0},
      {"set baud 1200", [] { fossil_set_baud(1200); }, 0x0083, 0},
      {"set baud 2400", [] { fossil_set_baud(2400); }, 0x00A3, 0},
      {"set baud 4800", [] { fossil_set_baud(4800); }, 0x00C3, 0},
      {"set baud 9600", [] { fossil_set_baud(9600); }, 0x00E3, 0},
      {"set baud 19200", [] { fossil_set_baud(19200); }, 0x0003, 0},
      {"set baud 600", [] { fossil_set_baud(600); }, 0x0003, 0},
      {"set baud 38400", [] { fossil_set_baud(38400); }, 0x0003, 0},
      {"send", [] { fossil_send('A'); }, 0x0141, 0},
      {"status for data", [] { fossil_char_waiting(); }, 0x0300, 0},
      {"status for carrier", [] { fossil_carrier(); }, 0x0300, 0},
      {"initialise", [] { fossil_init(); }, 0x0400, 0x0000},
      {"de-initialise", [] { fossil_deinit(); }, 0x0500, 0},
      {"flush", [] { fossil_flush_output(); }, 0x0800, 0},
  };
  for (const Case& c : cases) {
    calls.clear();
    c.operation();
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0].ax, c.ax) << c.name;
    EXPECT_EQ(calls[0].bx, c.bx) << c.name;
    EXPECT_EQ(calls[0].dx, 1) << c.name;
  }
}

TEST_F(FossilTest, OpeningChoosesThePortAndDeinitialisesTheEarlierOneFirst) {
  EXPECT_EQ(fossil_port(), -1);
  answer.ax = 0x1954;
  EXPECT_TRUE(fossil_open(1));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ax >> 8, 0x04);
  EXPECT_EQ(calls[0].dx, 0);
  answer.ax = 0x0000;
  EXPECT_FALSE(fossil_open(2));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].ax >> 8, 0x05);
  EXPECT_EQ(calls[1].dx, 0);
  EXPECT_EQ(calls[2].ax >> 8, 0x04);
  EXPECT_EQ(calls[2].dx, 1);
  EXPECT_EQ(fossil_port(), 1);
}

TEST_F(FossilTest, ResultsAreTheStatusBitsAndTheSignature) {
  fossil_open(1);
  answer.ax = 0x1953;
  EXPECT_FALSE(fossil_init());
  answer.ax = 0x0180;  // data available, carrier detect
  EXPECT_TRUE(fossil_char_waiting());
  EXPECT_TRUE(fossil_carrier());
  answer.ax = 0xFE7F;
  EXPECT_FALSE(fossil_char_waiting());
  EXPECT_FALSE(fossil_carrier());
}

TEST_F(FossilTest, ReceiveAsksTheStatusFirstAndReadsOnlyWhenDataIsThere) {
  fossil_open(1);
  calls.clear();
  std::uint8_t ch = 99;
  answer.ax = 0x6088;
  EXPECT_FALSE(fossil_receive(ch));
  EXPECT_EQ(ch, 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ax >> 8, 0x03);
  answer.ax = 0x0141;  // the status has bit 0, and the receive answers AL = 41h
  EXPECT_TRUE(fossil_receive(ch));
  EXPECT_EQ(ch, 0x41);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].ax >> 8, 0x02);
}

}  // namespace
}  // namespace sonavex
