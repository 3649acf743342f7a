/*
 * Checks the conversion between MSGIDs and Message-IDs in each direction against fixed strings,
 * then the way there and back, then the search for bracketed ids. The fixed strings matter beyond
 * this program: the same id and area must give the same serial each time, and ids sent out earlier
 * must still be reversible. A changed expectation here means changed ids on the wire.
 */
#include "gateway/packets/message_id.h"

#include <gtest/gtest.h>

#include <string>

namespace zelta {
namespace {

// The serials are literal values, not computed with Crc32Hex, so a change in the CRC or in what it
// covers shows up. The second and third rows differ only in the case of the area and must share a
// serial.
TEST(MsgidFromMessageIdTest, CarriesTheIdWithItsCrc) {
  struct Case {
    std::string message_id;
    std::string area;
    std::string msgid;
  };
  const Case cases[] = {
      {"<1991Aug9.034239.10837@bisun.nbg.sub.org>", "DE.COMM.GATEWAYS",
       "<1991Aug9.034239.10837@bisun.nbg.sub.org> 9dc743f7"},
      {"<IBNTXSD@methan.chemie.fu-berlin.de>", "GATEWAYS.GER",
       "<IBNTXSD@methan.chemie.fu-berlin.de> 22f000eb"},
      // The area is taken in upper case.
      {"<IBNTXSD@methan.chemie.fu-berlin.de>", "gateways.ger",
       "<IBNTXSD@methan.chemie.fu-berlin.de> 22f000eb"},
      // Blanks and quotes: quoted, inner quotes doubled; the CRC is of the id.
      {"<junk\" id \"@illegal>", "JUNK", "\"<junk\"\" id \"\"@illegal>\" 22a75d09"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MsgidFromMessageId(c.message_id, c.area), c.msgid) << c.message_id;
}

TEST(MsgidFromMessageIdTest, NetmailCrcIsOfTheIdAlone) {
  const std::string id = "<IBNTXSD@methan.chemie.fu-berlin.de>";
  EXPECT_EQ(MsgidFromMessageId(id, ""), id + " " + Crc32Hex(id, "").str());
  // With an area the serial changes, so one id gets different MSGIDs in netmail and in an echo.
  EXPECT_NE(MsgidFromMessageId(id, ""), MsgidFromMessageId(id, "GATEWAYS.GER"));
}

// The area passed in has no effect on these rows: a reversed id keeps its own serial and gets no
// CRC. In the last row =22 is a quote, which comes back doubled inside a quoted address, while the
// high bytes come back raw.
TEST(MsgidFromMessageIdTest, ReversesIdsMadeFromMsgids) {
  struct Case {
    std::string message_id;
    std::string msgid;
  };
  const Case cases[] = {
      {"<MSGID_2=3A2452=2F110.99_fedcba98@fidonet.org>", "2:2452/110.99 fedcba98"},
      {"<MSGID_2=3A2452=2F110.1=40FIDONet_abcd1234@fidonet.org>", "2:2452/110.1@FIDONet abcd1234"},
      // A blank in the address part comes back quoted.
      {"<MSGID_any_thing_0001@x.org>", "\"any thing\" 0001"},
      {"<MSGID_=E2=80=22q_12@x.org>", "\"\xE2\x80\"\"q\" 12"},
  };
  for (const Case& c : cases) EXPECT_EQ(MsgidFromMessageId(c.message_id, "AREA"), c.msgid);
}

// The last two ids fail for other reasons: a lone = has no digits behind it, and an empty address
// is refused.
TEST(MsgidFromMessageIdTest, IdsNotReversedAreCarriedAsTheyStand) {
  // No serial separator, a broken =XX, a control byte: ordinary ids.
  for (std::string id : {"<MSGID_abc@x.org>", "<MSGID_a=4_1@x.org>", "<MSGID_a=0D_1@x.org>",
                         "<MSGID_=_1@x.org>", "<MSGID__1@x.org>"}) {
    // None of these ids holds a blank or a quote, so they must appear unquoted before the CRC.
    EXPECT_EQ(MsgidFromMessageId(id, ""), id + " " + Crc32Hex(id, "").str()) << id;
  }
}

// nullopt is not the same as an empty MSGID: it tells the caller that this id gives none.
TEST(MsgidFromMessageIdTest, NoMsgidIdsAndEmptyIdsGiveNothing) {
  EXPECT_EQ(MsgidFromMessageId("", "AREA"), std::nullopt);
  EXPECT_EQ(MsgidFromMessageId("<NOMSGID_2=3A242=2F6.1_921206_222200_08cfe072@fidonet.org>", ""),
            std::nullopt);
}

// A value is used as it stands only if its address part, once unquoted, is a printable id in
// brackets with an @ in it. That is why the doubled quotes of the fourth row become single ones.
// In the row with a>b@c the serial is escaped too, so neither its > nor its @ can end the id
// early.
TEST(MessageIdFromMsgidTest, QuotesFidoAddressesAndKeepsInternetIds) {
  struct Case {
    std::string msgid;
    std::string message_id;
  };
  const Case cases[] = {
      {"2:2452/110.1@FIDONet abcd1234", "<MSGID_2=3A2452=2F110.1=40FIDONet_abcd1234@fidonet.org>"},
      {"2:2452/110.99 fedcba98", "<MSGID_2=3A2452=2F110.99_fedcba98@fidonet.org>"},
      {"<id@do.main> abcd1234", "<id@do.main>"},
      {"\"<junk\"\" id \"\"@illegal>\" 22a75d09", "<junk\" id \"@illegal>"},
      // Generic addresses: blanks to _, specials and high bytes as =XX.
      {"any thing 1", "<MSGID_any_thing_1@fidonet.org>"},
      {"a_b=c\x7F\xA0 ff", "<MSGID_a=5Fb=3Dc=7F=A0_ff@fidonet.org>"},
      {"(x)[y]\\,;\" 1", "<MSGID_=28x=29=5By=5D=5C=2C=3B=22_1@fidonet.org>"},
      // No serial, and a serial that would end the id.
      {"2:5020/1", "<MSGID_2=3A5020=2F1_@fidonet.org>"},
      {"2:5020/1 a>b@c", "<MSGID_2=3A5020=2F1_a=3Eb=40c@fidonet.org>"},
      // An Internet id holding a control or high byte is not used as it stands.
      {"<a\x01@b> 1", "<MSGID_=3Ca=01=40b=3E_1@fidonet.org>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageIdFromMsgid(c.msgid, "fidonet.org"), c.message_id) << c.msgid;
}

// Holds for values in the form ReverseGated writes: quotes only where needed and one blank before
// the serial. No row carries an Internet id, because that would lose its serial on the way and
// come back with the CRC for AREA.
TEST(MessageIdTest, EveryMsgidComesBackThroughItsMessageId) {
  for (std::string msgid :
       {"2:2452/110.1@FIDONet abcd1234", "2:5020/1.7 0A0B0C0D", "1:1/0@fidonet deadbeef",
        "\"any thing\" 12", "\"q\"\"uote\" 7", "\xE2\x80 1"}) {
    EXPECT_EQ(MsgidFromMessageId(MessageIdFromMsgid(msgid, "fidonet.org"), "AREA"), msgid);
  }
}

// An id needs both brackets. With one missing the result is empty, unless a complete id stands
// elsewhere in the text, as in the row that ends in an unclosed one.
TEST(AngleIdTest, FindsTheFirstAndTheLastId) {
  EXPECT_EQ(FirstAngleId(" <a@b> (x) <c@d>"), "<a@b>");
  EXPECT_EQ(LastAngleId("<a@b>\t<c@d> <e@f>"), "<e@f>");
  EXPECT_EQ(LastAngleId("<a@b> <c@d"), "<a@b>");
  EXPECT_EQ(FirstAngleId("no id"), "");
  EXPECT_EQ(FirstAngleId("<open"), "");
  EXPECT_EQ(LastAngleId("close>"), "");
  EXPECT_EQ(LastAngleId(""), "");
}

}  // namespace
}  // namespace zelta
