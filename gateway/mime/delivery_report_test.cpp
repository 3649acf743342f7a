#include "gateway/mime/delivery_report.h"

#include <gtest/gtest.h>

namespace zelta::mime {
namespace {

TEST(DeliveryStatusText, GivesEachRecipientsFields) {
  const struct {
    const char* Name;
    const char* Fields;
    const char* Text;
  } cases[] = {
      {"one recipient",
       "Reporting-MTA: dns; mx.example.org\n\nFinal-Recipient: rfc822; a@example.org\n"
       "Action: failed\nStatus: 5.1.1\nDiagnostic-Code: smtp; 550 5.1.1 no such user\n",
       "Final-Recipient: a@example.org\nAction: failed\nStatus: 5.1.1\n"
       "Diagnostic-Code: 550 5.1.1 no such user\n"},
      {"two, folded, CR LF, names in any case",
       "Reporting-MTA: dns; mx\r\n\r\nfinal-recipient: rfc822;a@x.org\r\nACTION: delayed\r\n"
       "Status: 4.2.2\r\nDiagnostic-Code: smtp; 452-4.2.2 full\r\n 452 4.2.2 try later\r\n\r\n"
       "Original-Recipient: rfc822; B@x.org\nFinal-Recipient: rfc822; b@x.org\nAction: failed\n",
       "Final-Recipient: a@x.org\nAction: delayed\nStatus: 4.2.2\n"
       "Diagnostic-Code: 452-4.2.2 full 452 4.2.2 try later\n\n"
       "Final-Recipient: b@x.org\nAction: failed\n"},
      {"the original recipient differs",
       "R: x\n\nOriginal-Recipient: rfc822; list@x.org\nFinal-Recipient: rfc822; a@x.org\n",
       "Final-Recipient: a@x.org\nOriginal-Recipient: list@x.org\n"},
      {"only the original recipient", "R: x\n\nOriginal-Recipient: rfc822; a@x.org\nAction: failed",
       "Final-Recipient: a@x.org\nAction: failed\n"},
      {"no recipient group", "Reporting-MTA: dns; mx\nFinal-Recipient: rfc822; a@x.org\n", ""},
      {"not fields at all", "\n\n\x01\xFF garbage\n\n: \n  \n", ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DeliveryStatusText(c.Fields), c.Text) << c.Name;
}

}  // namespace
}  // namespace zelta::mime
