#include "gateway/packets/packet_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/checked_stream.h"
#include "common/cp866.h"
#include "gateway/packets/message_serial.h"
#include "tests/support/byte_files.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using common::operator""_cp866;

using test_support::ListNames;
using test_support::ReadBytes;
using test_support::WriteBytes;

// The members are zone, net, node and point: this one reads 2:5020/1234.7 as text. A point other
// than 0 makes Create write FMPT (origin) or TOPT (destination), so the choice of address decides
// how many opening lines a test must expect.
const common::FidoAddress kGate{2, 5020, 1234, 7};
const common::FidoAddress kUser{2, 5020, 1234, 1};
const common::FidoAddress kNode{2, 5020, 1234, 0};

// A message from origin to destination with one-letter strings, "F" to "T".
NewMessage Plain(const common::FidoAddress& origin, const common::FidoAddress& destination) {
  // No AreaTag is given, so Create writes no AREA line and the text opens with kludges. The views
  // point at string literals, which live as long as the program, so the result may be kept and
  // changed by the caller.
  return {.Origin = origin,
          .Destination = destination,
          .FromName = "F",
          .ToName = "T",
          .Subject = "S",
          .DateTime = "D"};
}

// Low byte first, as in the packet: 5020 is 0x139C and gives the bytes 9C 13.
std::string Word(std::uint16_t w) {
  return std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
}

// A raw message: header (type 2, the given attribute), strings and text,
// the text's NUL included.
std::string RawMessage(const std::string& text, const std::string& subject = "Subj",
                       std::uint16_t attribute = 0) {
  // The words follow the header's order: type, origin node 1, destination node 2, origin net 3,
  // destination net 4, attribute, cost. The length 28 must be given, or the string would end at
  // the first NUL inside the literal: 19 + 1 for the date, 2 + 1 for "To", 4 + 1 for "From".
  return Word(2) + Word(1) + Word(2) + Word(3) + Word(4) + Word(attribute) + Word(0) +
         std::string("01 Jan 26  00:00:00\0To\0From\0", 28) + subject + '\0' + text + '\0';
}

std::string RawPacket(const std::string& messages) {
  // The first message starts at offset 58, after the packet's own header. The two zero bytes at
  // the end stand where the next message type would be, and ReadNext takes a zero type as the end
  // marker.
  return std::string(58, '\0') + messages + std::string(2, '\0');
}

// A message copied out in full, so that it stays usable after its PacketMessage and Packet are
// gone. The last entry of lines is what stood before the final NUL, hence an empty string when the
// text ends with CR.
struct ReadMessage {
  PackedMessageHeader header;
  std::string date, to, from, subject;
  std::vector<std::string> lines;
};

// Everything a reader gets from an open packet, message by message; no
// checks, so that it may also run in a child.
std::vector<ReadMessage> ReadMessages(Packet& packet) {
  std::vector<ReadMessage> out;
  while (std::optional<PacketMessage> m = PacketMessage::ReadNext(packet)) {
    ReadMessage r{m->Header(),         m->DateTime().str(), m->ToName().str(),
                  m->FromName().str(), m->Subject().str(),  {}};
    std::string line;
    do {
      m->ReadWholeLine(&line);
      r.lines.push_back(line);
    } while (m->LastChar() != 0);
    m->Close();
    out.push_back(r);
  }
  return out;
}

// ReadMessages of the file, and the packet closed at its end marker.
std::vector<ReadMessage> ReadAll(const std::string& file) {
  Packet packet;
  packet.Open(common::ShortString(file));
  std::vector<ReadMessage> out = ReadMessages(packet);
  // The end marker makes ReadNext close the file, so a second call must return nothing without
  // touching the stream. These are EXPECT checks because an ASSERT can't be used in a function
  // that returns a value.
  EXPECT_FALSE(packet.IsFileOpen());
  EXPECT_FALSE(PacketMessage::ReadNext(packet).has_value());
  EXPECT_TRUE(packet.Close());
  return out;
}

// GoogleTest builds a new fixture object for each test, so a test starts with its own folder.
// Written and WrittenName depend on that: they find the packet by listing the folder, as Packet
// chooses the file name itself.
class PacketMessageTest : public ::testing::Test {
 protected:
  common::ShortString Folder() const { return common::ShortString(tmp_.Path() + "/"); }
  // The bytes of the one packet in the folder.
  std::string Written() {
    std::vector<std::string> names = ListNames(tmp_.Path());
    EXPECT_EQ(names.size(), 1u);
    // An EXPECT doesn't stop the function, so the empty listing needs its own way out before
    // names[0] is touched.
    return names.empty() ? std::string() : ReadBytes(tmp_ / names[0]);
  }
  std::string WrittenName() { return tmp_ / ListNames(tmp_.Path()).at(0); }

  test_support::TestFolder tmp_;
};

// The eight digits after "MSGID: <address> " at offset at.
std::string SerialAt(const std::string& file, std::size_t at) {
  // substr throws if at lies past the end, so callers first assert that the file is longer than at
  // + 8.
  std::string serial = file.substr(at, 8);
  EXPECT_EQ(serial.find_first_not_of("0123456789ABCDEF"), std::string::npos) << serial;
  return serial;
}

TEST_F(PacketMessageTest, EchomailBetweenPointsHasItsOpeningLinesInOrder) {
  SeedMessageSerial();
  Packet packet;
  // Both addresses have a point, 7 and 1, so both FMPT and TOPT must appear, in that order and
  // before MSGID.
  packet.Create(Folder(), kGate, kUser);
  PacketMessage m = PacketMessage::Create(packet, {.AreaTag = "RU.FIDO",
                                                   .Origin = kGate,
                                                   .Destination = kUser,
                                                   .FromName = "Ivan",
                                                   .ToName = "Petr",
                                                   .Subject = "Hi\x8D",
                                                   .DateTime = "22 Dec 26  10:00:00",
                                                   .Attribute = 0x0101});
  // The same byte 0x8D is in the subject above and in this line: the subject keeps it, while here
  // it becomes 0x48, so the file has "Line H one".
  m.WriteLine("Line \x8D one");
  m.WriteKludgeValue("REPLYTO", "x");
  m.WriteKludgeValue("RFC-Subject", "long");
  m.Close();
  ASSERT_TRUE(packet.Close());

  std::string file = Written();
  std::string head =
      Word(2) + Word(1234) + Word(1234) + Word(5020) + Word(5020) + Word(0x0101) + Word(0);
  // The 34 bytes are 20 for the date, 5 for each name and 4 for the subject, NULs included; the
  // receiver's name comes first. The literal is split after \x01 because a hex escape takes in as
  // many hex digits as follow, and the F of FMPT is one.
  std::string before = head + std::string("22 Dec 26  10:00:00\0Petr\0Ivan\0Hi\x8D\0", 34) +
                       "AREA:RU.FIDO\r\x01"
                       "FMPT 7\r\x01TOPT 1\r\x01MSGID: 2:5020/1234.7 ";
  ASSERT_GT(file.size(), 58 + before.size() + 8);
  std::string serial = SerialAt(file, 58 + before.size());
  std::string after =
      "\r"
      "Line H one\r\x01REPLYTO x\r\x01RFC-Subject long\r";
  // Three NULs close the file: one from m.Close, which ends the text, and two that packet.Close
  // adds as the end marker.
  EXPECT_EQ(file.substr(58), before + serial + after + '\0' + std::string(2, '\0'));
}

TEST_F(PacketMessageTest, BadMailCarriesItsGroupAddressAndReason) {
  Packet packet;
  packet.Create(Folder(), kNode, kNode);
  // DateTime is left out, so its view is empty and WriteString writes a lone NUL: the reader must
  // still find the other strings in their places.
  PacketMessage m = PacketMessage::Create(packet, {.AreaTag = "BADMAIL",
                                                   .BadGroup = "alt.test",
                                                   .BadAddress = {2, 463, 12, 3},
                                                   .Origin = kNode,
                                                   .Destination = kNode,
                                                   .FromName = "A",
                                                   .ToName = "B",
                                                   .Subject = "S"});
  m.Close();
  ASSERT_TRUE(packet.Close());

  std::vector<ReadMessage> read = ReadAll(WrittenName());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].date, "");
  const std::vector<std::string>& lines = read[0].lines;
  // Two AREA lines, FROM, REASON, MSGID and the empty rest after the last CR. Both points are 0,
  // so there is no FMPT or TOPT.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "AREA:BADMAIL");
  EXPECT_EQ(lines[1], "AREA:alt.test");
  EXPECT_EQ(lines[2], "FROM: 2:463/12.3");
  EXPECT_EQ(lines[3], "REASON: Unknown area tag");
  EXPECT_TRUE(lines[4].starts_with("\x01MSGID: 2:5020/1234.0 ")) << lines[4];
  // One byte for the mark, 7 for "MSGID: ", 13 for the address, one blank and 8 digits make 30.
  // The address keeps its ".0" although the point is zero.
  EXPECT_EQ(lines[4].size(), 30u);
  EXPECT_EQ(lines[5], "");  // the text ends with CR, NUL
}

TEST_F(PacketMessageTest, GivenIdentityLinesOpenTheTextWithReplyAfterMsgid) {
  struct Case {
    MessageIdLines ids;
    std::vector<std::string> lines;
  };
  // 1 + 120 + 13 + 9 = 143 bytes, well within the 255 that a short string and a joined line can
  // hold, so nothing may be cut.
  const std::string long_id = "<" + std::string(120, 'x') + "@example.org> 0badf00d";
  const Case cases[] = {
      {{"<a@b.c> 12345678", "<p@b.c> 9abcdef0"},
       {"AREA:RU.FIDO", "\x01MSGID: <a@b.c> 12345678", "\x01REPLY: <p@b.c> 9abcdef0", "body"}},
      {{"2:5020/1 0000abcd", ""}, {"AREA:RU.FIDO", "\x01MSGID: 2:5020/1 0000abcd", "body"}},
      // A long identity is read back whole.
      {{common::ShortString(long_id), common::ShortString(long_id)},
       {"AREA:RU.FIDO", "\x01MSGID: " + long_id, "\x01REPLY: " + long_id, "body"}},
  };
  for (const Case& c : cases) {
    // A folder per case keeps at(0) below pointing at this case's packet.
    test_support::TestFolder tmp;
    Packet packet;
    packet.Create(common::ShortString(tmp.Path() + "/"), kNode, kNode);
    PacketMessage m = PacketMessage::Create(packet, {.AreaTag = "RU.FIDO",
                                                     .Origin = kNode,
                                                     .Destination = kNode,
                                                     .FromName = "A",
                                                     .ToName = "B",
                                                     .Subject = "S",
                                                     .Ids = c.ids});
    m.WriteLine("body");
    m.Close();
    ASSERT_TRUE(packet.Close());
    std::vector<ReadMessage> read = ReadAll(tmp / ListNames(tmp.Path()).at(0));
    ASSERT_EQ(read.size(), 1u);
    std::vector<std::string> lines = read[0].lines;
    lines.pop_back();  // the empty piece after the last CR
    EXPECT_EQ(lines, c.lines) << c.ids.Msgid.str();
  }
}

TEST_F(PacketMessageTest, StringsAreCutAndNulBytesDropped) {
  std::string long_date(75, 'd');  // longer than any cut, shorter than a wrap
  Packet packet;
  packet.Create(Folder(), kNode, kNode);
  // One byte over the limit for names: 36 go in and 35 are expected in the file.
  const common::ShortString from(std::string(36, 'f'));
  // The NUL is dropped before the cut is counted: WriteString counts only bytes it writes, so T
  // and 34 of the 40 t's fill the 35 places. The length 2 keeps the NUL in the string.
  const common::ShortString to(std::string("T\0", 2) + std::string(40, 't'));
  const common::ShortString subject(std::string(80, 's'));
  const common::ShortString date(long_date);
  PacketMessage m = PacketMessage::Create(packet, {.Origin = kNode,
                                                   .Destination = kNode,
                                                   .FromName = from,
                                                   .ToName = to,
                                                   .Subject = subject,
                                                   .DateTime = date});
  m.WriteLine(common::ShortString(std::string("a\0b\0", 4)));
  // The first text must get its NUL before the second Create, which writes its header straight to
  // the same stream; without it that header would run on as text of the first message.
  m.Close();
  // The literal is split because "\02" would be read as one octal escape. The three bytes are S,
  // NUL and 2.
  const common::ShortString second_subject(
      std::string("S\0"
                  "2",
                  3));
  PacketMessage second = PacketMessage::Create(packet, {.Origin = kNode,
                                                        .Destination = kNode,
                                                        .FromName = "F2",
                                                        .ToName = "T2",
                                                        .Subject = second_subject,
                                                        .DateTime = "D2"});
  second.WriteLine("second");
  second.Close();
  ASSERT_TRUE(packet.Close());

  std::string file = Written();
  std::string strings = long_date + '\0' + 'T' + std::string(34, 't') + '\0' +
                        std::string(35, 'f') + '\0' + std::string(71, 's') + '\0';
  // 58 bytes of packet header and 14 of message header (seven words) come before the strings. The
  // date has 75 bytes and stays whole, as its limit is 255; the subject goes from 80 to 71.
  EXPECT_EQ(file.substr(58 + 14, strings.size()), strings);
  EXPECT_NE(file.find("\rab\r"), std::string::npos);

  std::vector<ReadMessage> read = ReadAll(WrittenName());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].date, long_date);
  EXPECT_EQ(read[0].to, 'T' + std::string(34, 't'));
  // No area and no points: the MSGID line, the text line and the empty rest after its CR.
  ASSERT_EQ(read[0].lines.size(), 3u);
  EXPECT_EQ(read[0].lines[1], "ab");
  EXPECT_EQ(read[1].to, "T2");
  EXPECT_EQ(read[1].subject, "S2");
  ASSERT_EQ(read[1].lines.size(), 3u);
  EXPECT_EQ(read[1].lines[1], "second");
}

// "AREA:" and a tag of 255 bytes make more than a short string holds: the
// line keeps 255 bytes of it, then drops NUL and replaces 0x8D as any line.
TEST_F(PacketMessageTest, OpeningLinesAreCutAsOneShortString) {
  // "AREA:" takes 5 of the 255 bytes, so 250 bytes of the tag are kept and tag[249] is the last of
  // them. A special byte there shows whether the cut falls at the right place.
  std::string tag(255, 'a');
  tag[3] = '\0';
  tag[4] = '\x8D';
  tag[249] = '\x8D';
  std::string group(255, 'g');
  group[0] = '\x8D';
  Packet packet;
  packet.Create(Folder(), kNode, kNode);
  const common::ShortString area_tag(tag);
  const common::ShortString bad_group(group);
  // fields lives over several statements and holds only views, so the tag and the group need names
  // of their own; a temporary short string would be gone before Create reads it.
  NewMessage fields = Plain(kNode, kNode);
  fields.AreaTag = area_tag;
  fields.BadGroup = bad_group;
  fields.BadAddress = {2, 463, 12, 3};
  PacketMessage m = PacketMessage::Create(packet, fields);
  // An empty name is still followed by its blank, so the line is the mark, a blank and the value.
  m.WriteKludgeValue("", "value\x8D");
  m.Close();
  ASSERT_TRUE(packet.Close());

  std::string file = Written();
  std::string area = "AREA:" + tag.substr(0, 250);
  // In the joined line tag[3], the NUL, is at 8. Once it is gone, tag[4] moves to 8 and tag[249]
  // from 254 to 253. The line ends up with 254 bytes, since the cut comes before NUL is dropped
  // and no later byte fills the gap, unlike in the strings of WriteString.
  area.erase(8, 1);
  area[8] = 'H';
  area[253] = 'H';
  std::string bad = "AREA:H" + group.substr(1, 249);
  std::string expected = area + "\r" + bad + "\rFROM: 2:463/12.3\rREASON: Unknown area tag\r" +
                         "\x01MSGID: 2:5020/1234.0 ";
  // The final 8 are the four strings from Plain, one letter and a NUL each.
  const std::size_t text = 58 + 14 + 8;
  ASSERT_GT(file.size(), text + expected.size() + 8);
  EXPECT_EQ(file.substr(text, expected.size()), expected);
  EXPECT_EQ(file.substr(text + expected.size() + 8), std::string("\r\x01 valueH\r\0\0\0", 13));
}

TEST_F(PacketMessageTest, TwoMessagesReadBackWithHeadersAndText) {
  std::string file = tmp_ / "two.pkt";
  // The first text has no CR at its end, so "two" is ended by NUL; the second message has no text
  // at all. Nodes and nets are four different numbers, so a swapped header field shows.
  WriteBytes(file,
             RawPacket(RawMessage("one\rtwo", "First", 0x0081) + RawMessage("", "Second", 0x0100)));
  std::vector<ReadMessage> read = ReadAll(file);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].header.MessageType, 2);
  EXPECT_EQ(read[0].header.OrigNode, 1);
  EXPECT_EQ(read[0].header.DestNode, 2);
  EXPECT_EQ(read[0].header.OrigNet, 3);
  EXPECT_EQ(read[0].header.DestNet, 4);
  EXPECT_EQ(read[0].header.Attribute, 0x0081);
  EXPECT_EQ(read[0].date, "01 Jan 26  00:00:00");
  EXPECT_EQ(read[0].to, "To");
  EXPECT_EQ(read[0].from, "From");
  EXPECT_EQ(read[0].subject, "First");
  EXPECT_EQ(read[0].lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(read[1].subject, "Second");
  EXPECT_EQ(read[1].lines, (std::vector<std::string>{""}));
}

TEST_F(PacketMessageTest, LinesAreReadWhole) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // 19 + 181 = 200 bytes without a blank, to show that the reader neither wraps nor splits a line.
  const std::string url = "http://example.org/" + std::string(181, 'u');
  // Only CR and NUL end a line. The 300-byte case goes through ReadWholeLine, which has no limit,
  // where ReadLine would stop at 255.
  const Case cases[] = {
      {"empty text", "", {""}},
      {"no CR at the end", "abc", {"abc"}},
      {"CR at the end", "abc\r", {"abc", ""}},
      {"80 without blank", std::string(80, 'a') + "\rz", {std::string(80, 'a'), "z"}},
      {"a 200-byte URL", url + "\r", {url, ""}},
      {"blanks in a long line",
       std::string(69, 'a') + ' ' + std::string(30, 'b'),
       {std::string(69, 'a') + ' ' + std::string(30, 'b')}},
      {"a kludge past 79", "\x01REPLY: " + url + "\rTO: a@b", {"\x01REPLY: " + url, "TO: a@b"}},
      {"past 255 bytes", std::string(300, 'c'), {std::string(300, 'c')}},
      {"LF is data", "a\nb\rc", {"a\nb", "c"}},
  };
  for (const Case& c : cases) {
    std::string file = tmp_ / "whole.pkt";
    WriteBytes(file, RawPacket(RawMessage(c.text)));
    std::vector<ReadMessage> read = ReadAll(file);
    ASSERT_EQ(read.size(), 1u) << c.name;
    EXPECT_EQ(read[0].lines, c.lines) << c.name;
  }
}

// Long lines cross the stream buffer many times.
TEST_F(PacketMessageTest, LongLinesAcrossTheStreamBuffer) {
  std::string words;
  for (int i = 0; i < 500; ++i) words += "abcdefghi ";
  std::string file = tmp_ / "long.pkt";
  // Both texts have lines of 5000 bytes. The message after the first long one shows that the
  // stream stands exactly behind the NUL once the pieces are joined, as a slip of one byte would
  // spoil the second header.
  WriteBytes(file, RawPacket(RawMessage(words + "\rend") + RawMessage(std::string(5000, 'x'))));
  std::vector<ReadMessage> read = ReadAll(file);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].lines, (std::vector<std::string>{words, "end"}));
  EXPECT_EQ(read[1].lines, std::vector<std::string>{std::string(5000, 'x')});
}

// NUL bytes dropped and 0x8D replaced at every place of a line: the bytes
// are taken sixteen at a time, then one by one.
TEST_F(PacketMessageTest, LongLinesDropNulAndReplaceSoftBreaksAnywhere) {
  std::vector<std::string> lines;
  // Sizes on both sides of CopyText's branches: below 16 it makes one plain pass, 16 is a single
  // block, and other sizes end with a block that overlaps the one before (17 bytes take blocks at
  // 0 and 1; 33 take 0, 16 and 17). 255 is the most a short string holds.
  for (std::size_t size : {1u, 15u, 16u, 17u, 31u, 33u, 200u, 255u}) {
    for (std::size_t at : {std::size_t{0}, std::size_t{7}, size / 2, size - 1}) {
      std::string line(size, 'x');
      line[at] = '\x8D';
      lines.push_back(line);
      line[size - 1 - at] = '\0';
      lines.push_back(line);
    }
  }
  Packet packet;
  packet.Create(Folder(), kNode, kNode);
  PacketMessage m = PacketMessage::Create(packet, Plain(kNode, kNode));
  for (const std::string& line : lines) {
    // The same bytes go through three ways of writing, and as a kludge they serve as both name and
    // value, so the copies are checked at different offsets of the output.
    m.WriteLine(common::ShortString(line));
    m.WriteLineBytes(line);
    m.WriteKludgeValue(common::ShortString(line), common::ShortString(line));
  }
  m.WriteLineBytes(std::string(300, 'z'));  // not cut
  m.Close();
  ASSERT_TRUE(packet.Close());

  std::string file = Written();
  std::size_t from = file.find("\x01MSGID: ");
  // Must come before the next search: npos + 1 would wrap to 0 and compare from the packet header.
  ASSERT_NE(from, std::string::npos);
  from = file.find('\r', from) + 1;
  std::string expected;
  for (const std::string& line : lines) {
    std::string out;
    // Both c and '\x8D' are plain char, so the comparison also holds where char is signed.
    for (char c : line)
      if (c != '\0') out += c == '\x8D' ? 'H' : c;
    expected += out + '\r' + out + '\r' + '\x01' + out + ' ' + out + '\r';
  }
  expected += std::string(300, 'z') + '\r' + '\0';
  // Compared by length because the packet's end marker still follows the expected bytes.
  EXPECT_EQ(file.substr(from, expected.size()), expected);
}

// WriteLines writes what WriteLinePart writes line by line, and leaves the
// same answer of EndsWithOrigin.
TEST_F(PacketMessageTest, LinesInOnePieceAsLineByLine) {
  struct LinesCase {
    const char* Name;
    std::string Begun;  // a line begun before, not ended
    std::string Lines;
  };
  constexpr std::size_t kBlock = common::CheckedStream::kBufferSize;
  const std::string x_long(kBlock + 76, 'x');
  std::string many;
  for (int i = 0; i < 40; ++i) many += "a line of ordinary text\n";
  const LinesCase cases[] = {
      {"plain", "", "a\nb\n\nc\n"},
      {"soft breaks", "", "\x8D" + std::string(40, 'y') + "\x8D\n\x8D\n"},
      {"NUL dropped", "", std::string("a\0b\n\0\n", 6) + many},
      {"kludge marks", "", std::string("\x01k\nx\x01y\n\0\x01k\n", 11) + many},
      {"origin then empty lines", "", "t\n * Origin: o\n\n\n"},
      {"origin not last", " * Origin: o", "\nt\n"},
      {"empty lines keep an earlier origin", " * Origin: o", "\n\n\n"},
      {"lines past the block", "", x_long + "\nshort\n" + many + x_long + "\n"},
      {"a line that fills the block", "", std::string(kBlock - 1, 'z') + "\n" + many},
      {"a line a byte past the block", "", "a\n" + std::string(kBlock - 1, 'z') + "\n" + many},
      {"goes on with a begun line",
       "\x01"
       "begun ",
       "rest\n\x01k\n"},
      {"no LF at the end", "", "a\nb"},
  };
  Packet packet;
  packet.Create(Folder(), kNode, kNode);
  std::vector<bool> origins;
  for (const LinesCase& c : cases) {
    PacketMessage joined = PacketMessage::Create(packet, Plain(kNode, kNode));
    if (!c.Begun.empty()) joined.WriteLinePart(c.Begun, false);
    joined.WriteLines(c.Lines);
    origins.push_back(joined.EndsWithOrigin());
    joined.Close();
    PacketMessage single = PacketMessage::Create(packet, Plain(kNode, kNode));
    if (!c.Begun.empty()) single.WriteLinePart(c.Begun, false);
    std::string_view rest = c.Lines;
    while (!rest.empty()) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      single.WriteLinePart(rest.substr(0, end), true);
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    origins.push_back(single.EndsWithOrigin());
    single.Close();
  }
  ASSERT_TRUE(packet.Close());
  std::vector<ReadMessage> read = ReadAll(WrittenName());
  ASSERT_EQ(read.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::vector<std::string> joined = read[2 * i].lines;
    std::vector<std::string> single = read[2 * i + 1].lines;
    ASSERT_FALSE(joined.empty());
    ASSERT_FALSE(single.empty());
    joined.erase(joined.begin());  // the MSGID lines differ in their serials
    single.erase(single.begin());
    EXPECT_EQ(joined, single) << cases[i].Name;
    EXPECT_EQ(origins[2 * i], origins[2 * i + 1]) << cases[i].Name;
  }
}

TEST_F(PacketMessageTest, WrittenTextReadsBackLineByLine) {
  Packet packet;
  // Only the origin has a point, so there is an FMPT line but no TOPT line.
  packet.Create(Folder(), kGate, kNode);
  PacketMessage m = PacketMessage::Create(packet, Plain(kGate, kNode));
  const std::vector<std::string> text = {"", "plain",
                                         "\x01"
                                         "KLUDGE value",
                                         "\x8D\x8D", std::string(255, 'y')};
  for (const std::string& line : text) m.WriteLine(common::ShortString(line));
  m.Close();
  PacketMessage empty = PacketMessage::Create(packet, Plain(kGate, kNode));
  // Create leaves CR as the last character, so Close writes the NUL even when no text line came
  // between.
  empty.Close();
  ASSERT_TRUE(packet.Close());

  std::vector<ReadMessage> read = ReadAll(WrittenName());
  ASSERT_EQ(read.size(), 2u);
  std::vector<std::string> lines = read[0].lines;
  // FMPT, MSGID, the five text lines and the empty rest. The empty text line counts too: it is
  // written as a lone CR.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0],
            "\x01"
            "FMPT 7");
  EXPECT_TRUE(lines[1].starts_with("\x01MSGID: 2:5020/1234.7 "));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "plain");
  // A text line never turns into a kludge: WriteKludgeValue writes those.
  EXPECT_EQ(lines[4], "@KLUDGE value");
  EXPECT_EQ(lines[5], "HH");
  EXPECT_EQ(lines[6], std::string(255, 'y'));
  EXPECT_EQ(lines[7], "");
  ASSERT_EQ(read[1].lines.size(), 3u);
  EXPECT_NE(read[1].lines[1], lines[1]);  // a new MSGID serial
}

// Every cut of a valid packet is a read past the end, reported by the
// stream; no cut may crash or pass silently.
// Every cut ends the reading (no loop runs on) with the read past the end.
TEST_F(PacketMessageTest, EveryCutPacketIsAReadPastTheEnd) {
  std::string whole = RawPacket(RawMessage("one\rtwo\r") + RawMessage("x"));
  std::string file = tmp_ / "cut.pkt";
  for (std::size_t size = 0; size < whole.size(); ++size) {
    WriteBytes(file, whole.substr(0, size));
    Packet packet;
    packet.Open(common::ShortString(file));
    ReadMessages(packet);
    ASSERT_TRUE(packet.Failed()) << size;
    ASSERT_EQ(packet.ErrorText(), std::string("Ошибка работы с \""_cp866) + file + "\" (-3, 0)")
        << size;
  }
}

}  // namespace
}  // namespace zelta

namespace zelta {
namespace {

// The child's function takes no arguments, so the folder reaches it through this environment
// variable.
constexpr const char* kChildFolder = "ZELTA_PACKET_TEST_FOLDER";

// Run by FixedClockTest in a child under faketime: writes one packet and
// reports through its exit code.
int WritePacketInChild() {
  const char* folder = std::getenv(kChildFolder);
  // A code of its own, so that a missing variable can be told from a failed packet.Close, which
  // gives 1.
  if (folder == nullptr) return 2;
  // The child is a separate process and needs its own seed, taken here under the faked clock; the
  // parent's check of the serial rests on that.
  SeedMessageSerial();
  Packet packet;
  packet.Create(common::ShortString(std::string(folder) + "/"), kGate, kUser);
  PacketMessage m = PacketMessage::Create(packet, {.AreaTag = "R50",
                                                   .Origin = kGate,
                                                   .Destination = kUser,
                                                   .FromName = "Ivan",
                                                   .ToName = "Petr",
                                                   .Subject = "Hello",
                                                   .DateTime = "22 Dec 26  10:00:00"});
  m.WriteLine("Text");
  m.Close();
  return packet.Close() ? 0 : 1;
}

// Registration happens while the namespace's variables are initialised, before the tests run, so
// the name is known by the time FixedClockTest asks for it.
const bool kWritePacketRegistered =
    test_support::RegisterChildProgram("write_packet", WritePacketInChild);

TEST(FixedClockTest, WholePacketUnderAFakedClock) {
  // The shell's "command -v" fails when the tool isn't installed, and the test is then skipped
  // rather than failed.
  if (std::system("command -v faketime >/dev/null 2>&1") != 0) GTEST_SKIP() << "no faketime";
  test_support::TestFolder tmp;
  // The sanitizer runtime would refuse faketime's preloaded library.
  auto child = test_support::RunChildProgram({"faketime", "-f", "@2026-12-22 10:00:00 i0.01"},
                                             "write_packet",
                                             {"TZ=UTC", "ASAN_OPTIONS=verify_asan_link_order=0",
                                              std::string(kChildFolder) + "=" + tmp.Path()});
  ASSERT_TRUE(kWritePacketRegistered);
  ASSERT_EQ(child.ExitCode, 0) << child.Output;
  std::vector<std::string> names = ListNames(tmp.Path());
  ASSERT_EQ(names.size(), 1u);
  // Hundredths since day 0 of the month.
  constexpr std::uint32_t kDay22At10 = ((22 * 24 + 10) * 3600) * 100u;
  // The name's first eight characters are a hex number. The lower bound is (22 * 24 + 10) * 3600 *
  // 100 = 193680000, which fits 32 bits, and 100 hundredths allow one second after it.
  std::uint32_t stamp = static_cast<std::uint32_t>(std::stoul(names[0].substr(0, 8), nullptr, 16));
  EXPECT_GE(stamp, kDay22At10);
  EXPECT_LT(stamp, kDay22At10 + 100);
  EXPECT_EQ(names[0].substr(8), ".pkt");

  std::string file = ReadBytes(tmp / names[0]);
  // Unsigned, because values above 0x7F would not fit a signed char in a braced list.
  const unsigned char header[] = {
      0xD2, 0x04, 0xD2, 0x04, 0xEA, 0x07, 0x0B, 0x00, 0x16, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x02, 0x00, 0x9C, 0x13, 0x9C, 0x13, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x02, 0x00, 0x02, 0x00, 0x07, 0x00, 0x01, 0x00, 0xA1, 0xB2, 0x01, 0x00};
  std::string before = std::string(std::begin(header), std::end(header)) + Word(2) + Word(1234) +
                       Word(1234) + Word(5020) + Word(5020) + Word(0) + Word(0) +
                       std::string("22 Dec 26  10:00:00\0Petr\0Ivan\0Hello\0", 36) +
                       "AREA:R50\r\x01"
                       "FMPT 7\r\x01TOPT 1\r\x01MSGID: 2:5020/1234.7 ";
  ASSERT_GT(file.size(), before.size() + 8);
  std::string serial = SerialAt(file, before.size());
  // Equality of the whole file, with only the serial taken from the file itself, so a missing or
  // extra byte anywhere fails.
  EXPECT_EQ(file, before + serial +
                      "\r"
                      "Text\r" +
                      '\0' + std::string(2, '\0'));
  // Taken within the first second of the faked clock, after the seed's unit.
  std::uint32_t start =
      static_cast<std::uint32_t>(SerialUnits(platform::ClockReading{2026, 12, 22, 2, 10, 0, 0, 0}));
  std::uint32_t taken = static_cast<std::uint32_t>(std::stoul(serial, nullptr, 16));
  // Unsigned subtraction gives the distance even if the 32-bit count wraps between the two: from
  // 0xFFFFFFF0 to 5 it is 21. A plain comparison of the two values would fail there.
  EXPECT_GT(taken - start, 0u);
  EXPECT_LT(taken - start, static_cast<std::uint32_t>(kSerialUnitsPerSecond));
}

}  // namespace
}  // namespace zelta
