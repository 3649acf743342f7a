#include "gateway/import/import_mailbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "gateway/import/mailbox.h"
#include "tests/support/import_testing.h"
#include "tests/support/packet_bytes.h"

namespace zelta {
namespace {

using common::operator""_cp866;
using test_support::ParsedMessage;

using import_testing::Imported;

// With a CHARSET set ImportMailbox takes the ImportHeld path, whatever the worker count.
GatewayConfig CharsetConfig() {
  GatewayConfig config = import_testing::TestConfig();
  config.Charset = "UTF-8";
  return config;
}

// head holds extra header lines, each with its own newline, or nothing: the newline added after it
// is the blank line that ends the headers. The number goes into both the Subject and the
// Message-ID, so a message can be recognised by its place in the packet.
std::string Message(int number, const std::string& head, const std::string& body) {
  return "From a@b.org Tue Dec 22 10:00:00 2026\n"
         "From: =?utf-8?B?0J7Qu9GM0LPQsA==?= <olga@b.org>\n"
         "Message-ID: <" +
         std::to_string(number) +
         "@b.org>\n"
         "Date: Tue, 22 Dec 2026 10:00:00 +0100\n"
         "Subject: n" +
         std::to_string(number) + "\n" + head + "\n" + body + "\n";
}

// Every kind of body the converting import tells apart, over and over, with
// a plain body too long to hold and an attachment past the held bytes among
// them.
std::string MixedMailbox() {
  std::string box;
  const std::string long_line = std::string(1000, 'x');
  for (int i = 0; i < 300; ++i) {
    switch (i % 5) {
      case 0:
        box += Message(i,
                       "Content-Type: text/plain; charset=utf-8\n"
                       "Content-Transfer-Encoding: quoted-printable\n",
                       "=D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82 " + std::to_string(i) + "\n");
        break;
      case 1:
        box += Message(i, "Content-Type: text/plain; charset=koi8-r\n",
                       "\xf0\xd2\xc9\xd7\xc5\xd4\n\nline two\n");
        break;
      case 2:
        box +=
            Message(i, "MIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=b\n",
                    "--b\nContent-Type: text/plain; charset=utf-8\n\n"
                    "\xd0\x94\xd0\xb0 " +
                        std::to_string(i) + "\n--b\nContent-Type: text/html\n\n<p>x</p>\n--b--\n");
        break;
      case 3:
        box += Message(i, "", "plain ascii " + std::to_string(i) + "\n");
        break;
      default:
        box += Message(i, "Content-Type: text/plain; charset=utf-8\n", "\xd0\x94\xd0\xb0\n");
        break;
    }
    // About 1.8 million bytes of body: 1500 lines of 1000 'x' and their number, with the
    // 300,000-byte line after number 700. The numbers let ExpectStreamedBody notice a line that is
    // lost, doubled or out of place.
    if (i == 101) {
      std::string body;
      for (int line = 0; line < 1500; ++line) {
        body += long_line + std::to_string(line) + "\n";
        if (line == 700) body += std::string(300000, 'y') + "\n";
      }
      box += Message(1000, "Content-Type: text/plain; charset=utf-8\n", body);
    }
    if (i == 202) {
      std::string base64;
      // 76 base64 characters decode to 57 bytes, so the attachment has 70,000 * 57 = 3,990,000
      // bytes, the size its note in the packet must give.
      for (int line = 0; line < 70000; ++line) base64 += std::string(76, 'A') + "\n";
      box += Message(2000, "Content-Type: multipart/mixed; boundary=m\n",
                     "--m\nContent-Type: text/plain\n\nsee it\n--m\n"
                     "Content-Type: application/octet-stream; name=big.bin\n"
                     "Content-Transfer-Encoding: base64\n\n" +
                         base64 + "--m--\n");
    }
  }
  return box;
}

// The body's lines in order, whole: "x" * 1000 and the line's number; one
// line of 300,000 bytes among them, longer than the mailbox's buffer.
void ExpectStreamedBody(const ParsedMessage& streamed) {
  std::size_t long_lines = 0;
  bool longest = false;
  for (const std::string& line : streamed.Lines) {
    if (line == std::string(300000, 'y')) longest = true;
    // The count so far is also the number the next long line must carry. The line of 'y' is longer
    // than 1000 too, but fails the prefix test and is not counted.
    if (line.size() > 1000 && line.compare(0, 1000, std::string(1000, 'x')) == 0) {
      EXPECT_EQ(line.substr(1000), std::to_string(long_lines));
      ++long_lines;
    }
  }
  EXPECT_EQ(long_lines, 1500u);
  EXPECT_TRUE(longest);
}

TEST(ImportMailbox, WorkerThreadsWriteWhatOneThreadWrites) {
  const std::string box = MixedMailbox();
  const Imported alone = import_testing::ImportAll(box, CharsetConfig(), 0);
  // 300 messages of the loop and the two big ones. The reference is checked by itself first, since
  // two runs wrong in the same way would still agree.
  ASSERT_EQ(alone.Packet.Messages.size(), 302u);
  EXPECT_EQ(alone.Console, std::string(302, '.'));
  // The mailbox's order, the long bodies where they came.
  EXPECT_EQ(alone.Packet.Messages[0].Subject, "n0");
  // n1000 comes right after n101, so it has index 102. From there the loop's messages stand one
  // place later: n202 is at 203 and n2000 at 204. After that it is two places, which puts n299 at
  // 301.
  EXPECT_EQ(alone.Packet.Messages[102].Subject, "n1000");
  EXPECT_EQ(alone.Packet.Messages[204].Subject, "n2000");
  EXPECT_EQ(alone.Packet.Messages[301].Subject, "n299");
  ExpectStreamedBody(alone.Packet.Messages[102]);
  const std::vector<std::string>& lines = alone.Packet.Messages[204].Lines;
  const std::string attachment_line =
      std::string("[Вложение: big.bin, application/octet-stream, 3990000 байт]"_cp866);
  EXPECT_NE(std::find(lines.begin(), lines.end(), attachment_line), lines.end());

  // With four workers a short message may be converted before a long one ahead of it, and must
  // still be written after it.
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    const Imported threaded = import_testing::ImportAll(box, CharsetConfig(), workers);
    EXPECT_EQ(threaded.Console, alone.Console);
    // Has to stop the test on a difference, as the loop below indexes both packets by the same i.
    ASSERT_EQ(threaded.Packet.Messages.size(), alone.Packet.Messages.size());
    for (std::size_t i = 0; i < alone.Packet.Messages.size(); ++i) {
      const ParsedMessage& a = alone.Packet.Messages[i];
      const ParsedMessage& b = threaded.Packet.Messages[i];
      EXPECT_EQ(b.Subject, a.Subject);
      EXPECT_EQ(b.FromName, a.FromName);
      EXPECT_EQ(b.DateTime, a.DateTime);
      // The lines can be compared whole, MSGID included, because Message gives every mail a
      // Message-ID and no serial from the clock is needed.
      EXPECT_EQ(b.Lines, a.Lines) << a.Subject;
    }
  }
}

// The lines with the serial of a MSGID made by the gate masked: it comes
// from the clock, different in each run.
std::vector<std::string> MaskedLines(const ParsedMessage& m) {
  const std::string made = "\x01MSGID: 2:5020/1234.0 ";
  std::vector<std::string> lines = m.Lines;
  // Only a MSGID that begins with the gate's address is masked; one made from a Message-ID begins
  // with that id and is compared in full.
  for (std::string& line : lines)
    if (line.starts_with(made)) line = made + "*";
  return lines;
}

void ExpectSamePackets(const Imported& a, const Imported& b) {
  EXPECT_EQ(b.Console, a.Console);
  // A failed ASSERT leaves only this helper, not the test that called it; it keeps the loop from
  // indexing past the shorter packet.
  ASSERT_EQ(b.Packet.Messages.size(), a.Packet.Messages.size());
  for (std::size_t i = 0; i < a.Packet.Messages.size(); ++i) {
    EXPECT_EQ(b.Packet.Messages[i].Subject, a.Packet.Messages[i].Subject) << i;
    EXPECT_EQ(MaskedLines(b.Packet.Messages[i]), MaskedLines(a.Packet.Messages[i])) << i;
  }
}

// Without a CHARSET the writer is handed views into the mailbox's buffers:
// whatever crosses them, it writes what one message after another does.
TEST(ImportMailbox, ViewsOfTheMailboxStayWholeAcrossItsBuffers) {
  GatewayConfig config = CharsetConfig();
  // An empty CHARSET with workers above zero selects ImportStreamed in ImportMailbox.
  config.Charset = "";
  // Taken from the mailbox's own constant, so that five copies stay longer than four buffers if
  // the size is changed.
  const std::string buffer(Mailbox::kBufferSize, 'b');
  std::string junk_headers;
  // 20,000 lines of 69 bytes, 1,380,000 bytes of headers in one message.
  for (int i = 0; i < 20000; ++i) junk_headers += "X-Junk: " + std::string(60, 'j') + "\n";
  std::string tiny;
  for (int i = 0; i < 3000; ++i) tiny += Message(i, "", i % 3 == 0 ? "" : "x\n");
  const struct {
    const char* Name;
    std::string Mailbox;
  } kCases[] = {
      {"headers over four buffers", Message(1, junk_headers, "body\n") + Message(2, "", "b\n")},
      {"an envelope line over four buffers", "From " + buffer + buffer + buffer + buffer + buffer +
                                                 "\nSubject: s\n\nbody\n" + Message(2, "", "b\n")},
      {"one body line over four buffers",
       Message(1, "", buffer + buffer + buffer + buffer + buffer + "\n") + Message(2, "", "b\n")},
      {"many bodies, some empty", tiny},
      {"lines of every length across the buffers",
       [] {
         std::string box;
         for (int i = 0; i < 40; ++i) {
           std::string body;
           // Lengths 1, 98, 195 and so on up to 2911, so the line ends fall at ever different
           // places in the buffers. The letter follows from the length (1 gives 'b', 98 gives
           // 'u'), which makes a piece from another line show.
           for (int n = 1; n < 3000; n += 97) body += std::string(n, 'a' + n % 26) + "\n";
           box += Message(i, "", body);
         }
         return box;
       }()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    const Imported reference = import_testing::ImportAll(c.Mailbox, config, -1);
    // Two empty packets would compare equal and prove nothing.
    ASSERT_FALSE(reference.Packet.Messages.empty());
    for (int workers : {1, 3}) {
      SCOPED_TRACE(workers);
      ExpectSamePackets(reference, import_testing::ImportAll(c.Mailbox, config, workers));
    }
  }
}

}  // namespace
}  // namespace zelta
