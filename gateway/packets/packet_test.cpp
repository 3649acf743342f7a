#include "gateway/packets/packet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "common/cp866.h"
#include "common/little_endian.h"
#include "common/text.h"
#include "gateway/packets/packet_message.h"
#include "platform/ascii_case.h"
#include "tests/support/byte_files.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using common::operator""_cp866;

using test_support::ListNames;
using test_support::ReadBytes;
using test_support::WriteBytes;

// The order is zone, net, node, point. The two addresses differ in all four parts, so a swap of
// origin and destination changes the encoded bytes.
const common::FidoAddress kGate{2, 5020, 1234, 7};
const common::FidoAddress kUser{3, 463, 12, 0};

// Created files get lower-case names.
std::string Lower(std::string s) { return platform::LowerAsciiText(s); }

std::string Bytes(const PacketHeaderBytes& b) { return std::string(b.begin(), b.end()); }

// Folder() ends in a slash because Create puts the file name straight after it.
class PacketTest : public ::testing::Test {
 protected:
  common::ShortString Folder() const { return common::ShortString(tmp_.Path() + "/"); }
  test_support::TestFolder tmp_;
};

TEST(PacketHeaderTest, CreatedHeaderMatchesTheTableByteForByte) {
  platform::ClockReading now{2026, 12, 22, 2, 10, 5, 33, 47};
  // Words are stored low byte first: node 1234 is 0x04D2, written D2 04, and year 2026 is 0x07EA,
  // written EA 07. Month 12 is written as 0x0B, one less than the clock's. The last clock value,
  // 47, has no place in the header.
  const unsigned char expected[kPacketHeaderSize] = {
      0xD2, 0x04, 0x0C, 0x00, 0xEA, 0x07, 0x0B, 0x00, 0x16, 0x00,  // nodes, year, month, day
      0x0A, 0x00, 0x05, 0x00, 0x21, 0x00, 0x00, 0x00, 0x02, 0x00,  // time, baud, type
      0x9C, 0x13, 0xCF, 0x01, 0x00, 0x01,                          // nets, product, serial
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // password
      0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,              // zones, aux net, cw copy
      0x00, 0x00, 0x00, 0x00,                                      // product high, minor, cw
      0x02, 0x00, 0x03, 0x00, 0x07, 0x00, 0x00, 0x00,              // zones again, points
      0xA1, 0xB2, 0x01, 0x00};                                     // product data
  EXPECT_EQ(Bytes(EncodePacketHeader(BuildPacketHeader(kGate, kUser, now))),
            std::string(std::begin(expected), std::end(expected)));
}

TEST(PacketHeaderTest, MonthCountsFromZero) {
  struct Case {
    int month;
    std::uint16_t field;
  };
  // The first two months and the last: January must give 0, and December 11 rather than 12 or a
  // wrap to 0.
  for (Case c : {Case{1, 0}, Case{2, 1}, Case{12, 11}}) {
    platform::ClockReading now{2026, c.month, 1, 0, 0, 0, 0, 0};
    PacketHeaderBytes b = EncodePacketHeader(BuildPacketHeader(kGate, kUser, now));
    EXPECT_EQ(common::GetWord(b.data(), kPhMonth), c.field) << c.month;
  }
}

// Every byte distinct: a field decoded from the wrong offset shows.
TEST(PacketHeaderTest, DecodeReadsEveryFieldAtItsOffset) {
  // The byte at offset i holds i + 1, so the 58 bytes run from 1 to 58 and none is zero, which an
  // unset field could be mistaken for.
  PacketHeaderBytes pattern;
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i + 1);
  PacketHeader h = DecodePacketHeader(pattern);
  // Gives the word expected at an offset, low byte first: at offset 20 the bytes are 21 and 22, so
  // the word is 21 + 22 * 256 = 5653.
  auto word = [](std::size_t offset) {
    return static_cast<std::uint16_t>((offset + 1) | ((offset + 2) << 8));
  };
  EXPECT_EQ(h.OrigNode, word(0));
  EXPECT_EQ(h.DestNode, word(2));
  EXPECT_EQ(h.Year, word(4));
  EXPECT_EQ(h.Second, word(14));
  EXPECT_EQ(h.PacketType, word(18));
  EXPECT_EQ(h.OrigNet, word(20));
  EXPECT_EQ(h.DestNet, word(22));
  EXPECT_EQ(h.ProductCode, 25);
  EXPECT_EQ(h.SerialNumber, 26);
  EXPECT_EQ(h.Password[0], 27);
  EXPECT_EQ(h.Password[7], 34);
  EXPECT_EQ(h.OrigZone, word(34));
  EXPECT_EQ(h.DestZone, word(36));
  EXPECT_EQ(h.ProductCodeHigh, 43);
  EXPECT_EQ(h.MinorRevision, 44);
  EXPECT_EQ(h.Capability, word(44));
  EXPECT_EQ(h.OrigZoneExt, word(46));
  EXPECT_EQ(h.DestZoneExt, word(48));
  EXPECT_EQ(h.OrigPoint, word(50));
  EXPECT_EQ(h.DestPoint, word(52));
  EXPECT_EQ(h.ProductData2, word(56));
  // Encoding back to the same bytes also covers the fields not compared above, such as the month,
  // the day and the aux net.
  EXPECT_EQ(Bytes(EncodePacketHeader(h)), Bytes(pattern));
}

// The origin and destination as tossers read the three header layouts.
TEST(PacketHeaderTest, AddressesOfEachLayout) {
  struct Case {
    const char* layout;
    std::uint16_t zone34, zone46, net, aux_net, capability, capability_copy;
    common::FidoAddress origin;
  };
  // The capability word counts when its copy is the same word with the bytes swapped, as 0x0001
  // and 0x0100 are. Then the zone at 46 wins if it is set, so 1 and 2 give zone 2; otherwise the
  // zone at 34 wins and 46 only fills in for a zero. Likewise net 0xFFFF is replaced by the aux
  // net 5020 only with a valid capability word; in the last case the copy is not swapped and
  // 0xFFFF stays.
  const Case cases[] = {
      {"plain, zone at 34", 2, 0, 5020, 0, 0, 0, {2, 5020, 1234, 7}},
      {"plain, zone only at 46", 0, 2, 5020, 0, 0, 0, {2, 5020, 1234, 7}},
      {"plain, differing zones", 2, 3, 5020, 0, 0, 0, {2, 5020, 1234, 7}},
      {"FSC-0039 type 2+", 1, 2, 5020, 0, 0x0001, 0x0100, {2, 5020, 1234, 7}},
      {"type 2+ without zone at 46", 2, 0, 5020, 0, 0x0001, 0x0100, {2, 5020, 1234, 7}},
      {"FSC-0048 point net", 2, 2, 0xFFFF, 5020, 0x0001, 0x0100, {2, 5020, 1234, 7}},
      {"net -1 without a valid capability word",
       2,
       2,
       0xFFFF,
       5020,
       0x0001,
       0x0001,
       {2, 0xFFFF, 1234, 7}},
  };
  for (const Case& c : cases) {
    PacketHeader h;
    h.OrigZone = h.DestZone = c.zone34;
    h.OrigZoneExt = h.DestZoneExt = c.zone46;
    h.OrigNet = c.net;
    h.DestNet = 5020;
    h.AuxNet = c.aux_net;
    h.OrigNode = h.DestNode = 1234;
    h.OrigPoint = 7;
    h.Capability = c.capability;
    h.CapabilityCopy = c.capability_copy;
    EXPECT_EQ(h.Origin(), c.origin) << c.layout;
    // The destination zone follows the same choice as the origin's. The aux net stands in for the
    // origin net only, and the destination point was left unset, hence 0.
    EXPECT_EQ(h.Destination(), (common::FidoAddress{c.origin.Zone, 5020, 1234, 0})) << c.layout;
  }
}

TEST_F(PacketTest, EmptyPacketIsHeaderAndEndMarkerUnderItsFinalName) {
  Packet packet;
  const mode_t previous = umask(0027);
  packet.Create(Folder(), kGate, kUser);
  umask(previous);
  EXPECT_EQ(packet.OpenMode(), Packet::Mode::kWrite);
  const std::string working = packet.FileName();
  ASSERT_EQ(working.size(), Folder().size() + 12);
  EXPECT_TRUE(working.ends_with(".ppp"));
  struct stat st;
  ASSERT_EQ(stat(working.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the tosser may run as another user: the umask decides";
  EXPECT_EQ(packet.FinalName(), working.substr(0, working.size() - 4) + ".PKT");
  EXPECT_TRUE(packet.Close());
  EXPECT_EQ(packet.OpenMode(), Packet::Mode::kClosed);

  std::vector<std::string> names = ListNames(tmp_.Path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], Lower(working.substr(Folder().size(), 8)) + ".pkt");

  std::string file = ReadBytes(tmp_ / names[0]);
  ASSERT_EQ(file.size(), 60u);
  EXPECT_EQ(file.substr(58), std::string(2, '\0'));
  // All but the date and time as for any clock reading.
  std::string expected = Bytes(EncodePacketHeader(BuildPacketHeader(kGate, kUser, {})));
  EXPECT_EQ(file.substr(16, 42), expected.substr(16, 42));
  EXPECT_EQ(file.substr(0, 4), expected.substr(0, 4));
}

TEST_F(PacketTest, OpenReadsTheHeaderAndCloseReleasesTheFile) {
  Packet writer;
  writer.Create(Folder(), kGate, kUser);
  ASSERT_TRUE(writer.Close());
  const std::string name = writer.FinalName();
  // More openings than a process has descriptors: none may leak.
  for (int i = 0; i < 1500; ++i) {
    Packet packet;
    packet.Open(name);
    ASSERT_EQ(packet.OpenMode(), Packet::Mode::kRead);
    ASSERT_EQ(packet.Header().Origin(), kGate);
    ASSERT_EQ(packet.Header().Destination(), kUser);
    ASSERT_TRUE(packet.Close());
    ASSERT_FALSE(packet.IsFileOpen());
  }
  EXPECT_EQ(ListNames(tmp_.Path()).size(), 1u);
}

TEST_F(PacketTest, FailedRenameIsReportedAndLeavesBothFiles) {
  Packet packet;
  packet.Create(Folder(), kGate, kUser);
  std::string base = ListNames(tmp_.Path()).at(0);
  // Keeps the eight-character stamp, which the working and the final name share, so that the file
  // written next stands exactly where Close wants to rename to.
  base.resize(8);
  WriteBytes(tmp_ / (base + ".pkt"), "older");
  EXPECT_FALSE(packet.Close());
  EXPECT_EQ(ReadBytes(tmp_ / (base + ".pkt")), "older");
  // The working file has its full 60 bytes, header and end marker, so the packet is complete
  // before the rename is tried and nothing is lost when that fails.
  EXPECT_EQ(ReadBytes(tmp_ / (base + ".ppp")).size(), 60u);
}

// The names of the stamps to come are taken, by files or folders: Create
// must pass them by rather than fail to create the working name or write a
// packet that could never be renamed.
TEST_F(PacketTest, WorkingNameAvoidsTakenNames) {
  struct Case {
    const char* what;
    const char* extension;
    bool folder;
    bool upper = false;  // the taken names in upper case
  };
  const Case cases[] = {
      {"final name taken by a file", ".pkt", false},
      {"final name taken by a folder", ".pkt", true},
      {"working name taken by a folder", ".ppp", true},
      {"final name taken in upper case", ".pkt", false, true},
      {"working name taken in upper case", ".ppp", false, true},
  };
  for (const Case& c : cases) {
    test_support::TestFolder tmp;
    std::string stamp = common::TimeStampHex().str();
    std::uint32_t first = static_cast<std::uint32_t>(std::stoul(stamp, nullptr, 16));
    for (std::uint32_t i = 0; i < 20; ++i) {
      std::string name = Lower(common::LongToHex(first + i).str() + c.extension);
      if (c.upper)
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      std::string taken = tmp / name;
      if (c.folder) {
        std::filesystem::create_directory(taken);
      } else {
        WriteBytes(taken, "taken");
      }
    }
    Packet packet;
    packet.Create(common::ShortString(tmp.Path() + "/"), kGate, kUser);
    EXPECT_TRUE(packet.Close()) << c.what;
    std::vector<std::string> names = ListNames(tmp.Path());
    EXPECT_EQ(names.size(), 21u) << c.what;
    int fresh = 0;
    for (const std::string& n : names) {
      if (!std::filesystem::is_regular_file(tmp / n)) continue;
      fresh += ReadBytes(tmp / n).size() == 60 && n.ends_with(".pkt") ? 1 : 0;
      EXPECT_FALSE(n.ends_with(".ppp")) << c.what << ": " << n;
    }
    EXPECT_EQ(fresh, 1) << c.what;
  }
}

TEST_F(PacketTest, StreamFailuresAreKeptWithTheirMessage) {
  struct Case {
    const char* file;
    std::string bytes;  // nothing written when the file is to be missing
    bool make;
    const char* message;
  };
  const Case cases[] = {
      {"empty.pkt", "", true, "(-3, 0)"},
      {"one.pkt", "\x01", true, "(-3, 0)"},
      {"short.pkt", std::string(57, 'x'), true, "(-3, 0)"},
      {"missing.pkt", "", false, "(-2, 2)"},
  };
  for (const Case& c : cases) {
    std::string name = tmp_ / c.file;
    if (c.make) WriteBytes(name, c.bytes);
    Packet packet;
    packet.Open(name);
    EXPECT_FALSE(PacketMessage::ReadNext(packet).has_value()) << c.file;
    packet.Close();
    EXPECT_TRUE(packet.Failed()) << c.file;
    EXPECT_EQ(packet.ErrorText(),
              std::string("Ошибка работы с \""_cp866) + name + "\" " + c.message);
  }
}

// The failed working packet is never renamed to its final name.
TEST_F(PacketTest, CreateInMissingFolderFailsAndMakesNothing) {
  std::string folder = tmp_ / "nowhere/";
  Packet packet;
  packet.Create(common::ShortString(folder), kGate, kUser);
  EXPECT_TRUE(packet.Failed());
  EXPECT_FALSE(packet.Close());
  const std::string text = packet.ErrorText();
  EXPECT_TRUE(text.starts_with(std::string("Ошибка работы с \""_cp866) + folder)) << text;
  EXPECT_TRUE(text.ends_with(".ppp\" (-2, 3)")) << text;
}

}  // namespace
}  // namespace zelta
