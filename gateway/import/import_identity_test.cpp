/*
 * Runs a table of header sets through ImportIdLines and compares the MSGID and REPLY it returns as
 * text. Each row fills a fresh MailHeaders, so nothing carries over from row to row. The checksums
 * written as literals pin the CRC itself; those made by the Crc helper pin which id and area go
 * into it.
 */
#include "gateway/import/import_identity.h"

#include <gtest/gtest.h>

#include <string>

#include "gateway/packets/message_id.h"

namespace zelta {
namespace {

struct Case {
  const char* Name;
  std::string MessageId;
  std::string InReplyTo;
  std::string References;
  std::string Area;
  std::string Msgid;
  std::string Reply;
};

// The id goes in with its angle brackets, together with the area tag; netmail passes an empty tag.
std::string Crc(const std::string& id, const std::string& area) { return Crc32Hex(id, area).str(); }

TEST(ImportIdLines, FromTheIdentityHeaders) {
  const std::string parent = "<IBNTXSD@methan.chemie.fu-berlin.de>";
  // An exported id is turned back into the line it stands for: =3A is ':', =2F is '/' and =40 is
  // '@', so 2=3A2452=2F110.1=40FIDONet_abcd1234 gives "2:2452/110.1@FIDONet abcd1234", with no
  // checksum added. A NOMSGID id gives no line, neither as MSGID nor as REPLY.
  const Case cases[] = {
      {"echomail", "<1991Aug9.034239.10837@bisun.nbg.sub.org>", "", "", "DE.COMM.GATEWAYS",
       "<1991Aug9.034239.10837@bisun.nbg.sub.org> 9dc743f7", ""},
      {"netmail", "<a@b.c>", "", "", "", "<a@b.c> " + Crc("<a@b.c>", ""), ""},
      {"comment around the id", " <a@b.c> (x)", "", "", "", "<a@b.c> " + Crc("<a@b.c>", ""), ""},
      {"no id at all", "", "", "", "AREA", "", ""},
      {"no brackets", "a@b.c", "", "", "AREA", "", ""},
      {"own export", "<MSGID_2=3A2452=2F110.1=40FIDONet_abcd1234@fidonet.org>", "", "", "AREA",
       "2:2452/110.1@FIDONet abcd1234", ""},
      {"no msgid mark", "<NOMSGID_2=3A242=2F6.1_921206_222200_08cfe072@fidonet.org>", "", "",
       "AREA", "", ""},
      {"reply from In-Reply-To", "<a@b.c>", parent + " <other@x>", "<r@x> <s@x>", "GATEWAYS.GER",
       "<a@b.c> " + Crc("<a@b.c>", "GATEWAYS.GER"), parent + " 22f000eb"},
      {"reply from the last of References", "<a@b.c>", "text without id", "<r@x>\t" + parent,
       "GATEWAYS.GER", "<a@b.c> " + Crc("<a@b.c>", "GATEWAYS.GER"), parent + " 22f000eb"},
      {"reply to our own export", "", "<MSGID_2=3A5020=2F1.7_0000abcd@fidonet.org>", "", "AREA", "",
       "2:5020/1.7 0000abcd"},
      {"reply to a no-msgid article", "<a@b.c>", "", "<NOMSGID_x_1@fidonet.org>", "",
       "<a@b.c> " + Crc("<a@b.c>", ""), ""},
  };
  for (const Case& c : cases) {
    MailHeaders headers;
    headers.MessageId = c.MessageId;
    headers.InReplyTo = c.InReplyTo;
    headers.References = c.References;
    MessageIdLines lines = ImportIdLines(headers, common::ShortString(c.Area));
    EXPECT_EQ(lines.Msgid, c.Msgid) << c.Name;
    EXPECT_EQ(lines.Reply, c.Reply) << c.Name;
  }
}

}  // namespace
}  // namespace zelta
