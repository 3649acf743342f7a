#include "gateway/export/export_identity.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "gateway/packets/message_serial.h"

namespace zelta {
namespace {

// The blanks around the first MSGID value are dropped. MSGIDX and REPLYTO are refused because a
// letter stands where the colon must be.
TEST(NoteIdentityKludge, TakesTheFirstMsgidAndReply) {
  FidoIdentity identity;
  for (const char* line :
       {"AREA:TALK", "\x01MSGID:  2:5020/1.7 0000abcd ", "\x01PID: x",
        "\x01REPLY: <p@x.org> 12345678", "\x01MSGID: 9:9/9 ffffffff", "\x01REPLY: 1:1/1 1",
        "MSGID: not a kludge", "\x01MSGIDX: 1", "\x01REPLYTO 2:5020/1 Gate"})
    NoteIdentityKludge(common::ShortString(line), &identity);
  EXPECT_EQ(identity.Msgid, "2:5020/1.7 0000abcd");
  EXPECT_EQ(identity.Reply, "<p@x.org> 12345678");
}

TEST(MessageIdLine, FromTheMsgidOrTheClockAndASerial) {
  // Colon, slash and at sign become =3A, =2F and =40, and the blank becomes an underscore. A MSGID
  // that starts with an id in angle brackets keeps that id, and the given domain is not used.
  EXPECT_EQ(MessageIdLine({"2:2452/110.1@FIDONet abcd1234", ""}, "fidonet.org"),
            "Message-Id: <MSGID_2=3A2452=2F110.1=40FIDONet_abcd1234@fidonet.org>");
  EXPECT_EQ(MessageIdLine({"<id@do.main> abcd1234", ""}, "fidonet.org"),
            "Message-Id: <id@do.main>");
  SeedMessageSerial();
  std::set<std::string> seen;
  // Ids made this quickly can share a clock stamp, so the serial has to keep them apart.
  for (int i = 0; i < 20; ++i) {
    std::string line = MessageIdLine({}, "gate.example.org").str();
    EXPECT_TRUE(std::regex_match(
        line, std::regex("Message-Id: <[0-9A-F]{8}\\.[0-9A-F]{8}@gate\\.example\\.org>")))
        << line;
    EXPECT_TRUE(seen.insert(line).second) << line;
  }
}

TEST(ParentLines, InReplyToAndReferences) {
  using Lines = std::vector<common::ShortString>;
  const FidoIdentity reply{"2:5020/1 1", "2:2452/110.1@FIDONet abcd1234"};
  const std::string id = "<MSGID_2=3A2452=2F110.1=40FIDONet_abcd1234@fidonet.org>";
  EXPECT_EQ(ParentLines(reply, "fidonet.org"), (Lines{common::ShortString("In-Reply-To: " + id),
                                                      common::ShortString("References: " + id)}));
  EXPECT_EQ(ParentLines({"<a@b> 1", "<p@q> 2"}, "x"),
            (Lines{"In-Reply-To: <p@q>", "References: <p@q>"}));
  EXPECT_EQ(ParentLines({"2:5020/1 1", ""}, "x"), Lines{});
}

}  // namespace
}  // namespace zelta
