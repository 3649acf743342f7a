#include "gateway/import/mailbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/import/import_journal.h"
#include "platform/console.h"
#include "platform/stop_signal.h"
#include "tests/support/byte_files.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using common::ShortString;

// The pieces of ReadBody, or with runs of ReadBodyLines, whose runs are
// split into their lines here.
bool NextPiece(Mailbox& mailbox, bool runs, std::vector<std::string_view>* pieces, bool* ends) {
  pieces->clear();
  std::string_view piece;
  bool lines = false;
  if (!(runs ? mailbox.ReadBodyLines(&piece, ends, &lines) : mailbox.ReadBody(&piece, ends)))
    return false;
  if (!lines) {
    pieces->push_back(piece);
    return true;
  }
  EXPECT_TRUE(piece.ends_with('\n')) << "a run ends inside a line";
  EXPECT_EQ(piece.find('\r'), std::string_view::npos) << "a CR in a run";
  for (std::size_t lf = piece.find('\n'); lf != std::string_view::npos; lf = piece.find('\n')) {
    pieces->push_back(piece.substr(0, lf));
    piece.remove_prefix(lf + 1);
  }
  return true;
}

// Each message as its subject followed by "|" and a body line per line (the
// pieces of a long line joined); every piece but a line's last must fill
// the buffer. With runs, the body is read by ReadBodyLines.
std::vector<std::string> Cut(const std::string& bytes, bool runs = false) {
  test_support::TestFolder dir;
  test_support::WriteBytes(dir / "box", bytes);
  std::vector<std::string> messages;
  Mailbox mailbox;
  EXPECT_TRUE(mailbox.Open(ShortString(dir / "box")));
  mailbox.SkipLine();
  while (!mailbox.AtEnd()) {
    std::string m = mailbox.ReadHeaders().Subject;
    std::vector<std::string_view> pieces;
    bool ends = true;
    bool line_begins = true;
    while (NextPiece(mailbox, runs, &pieces, &ends)) {
      for (std::string_view piece : pieces) {
        if (line_begins) m += "|";
        if (!ends) {
          EXPECT_EQ(piece.size(), Mailbox::kBufferSize);
        }
        m += piece;
        line_begins = ends;
      }
    }
    EXPECT_TRUE(line_begins) << "a message ended inside a line";
    messages.push_back(m);
  }
  EXPECT_FALSE(mailbox.Failed());
  return messages;
}

struct CutCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Messages;
};

TEST(Mailbox, CutsIntoMessagesAtSeparatorsAfterEmptyLines) {
  const std::string x300(300, 'x');
  const std::string x10k(10000, 'x');
  const CutCase cases[] = {
      {"CR LF",
       "From a\r\nSubject: one\r\n\r\nb1\r\n\r\nFrom b\r\nSubject: two\r\n\r\nb2\r\n",
       {"one|b1", "two|b2"}},
      {"LF", "From a\nSubject: one\n\nb1\n\nFrom b\nSubject: two\n\nb2\n", {"one|b1", "two|b2"}},
      {"CR", "From a\rSubject: one\r\rb1\r\rFrom b\rSubject: two\r\rb2", {"one|b1", "two|b2"}},
      {"mixed ends", "From a\nSubject: s\n\na\r\r\nb\n\rc", {"s|a||b||c"}},
      {"first line is whatever", "junk\nSubject: s\n\nb\n", {"s|b"}},
      {"From inside a body",
       "From a\nSubject: s\n\nb\nFrom here\nx\nFrom there\n",
       {"s|b|From here|x|From there"}},
      {"header-only message before another",
       "From a\nSubject: s\n\nFrom b\nSubject: t\n\nc\n",
       {"s", "t|c"}},
      {"header-only messages in a row",
       "From a\nSubject: s\n\nFrom b\nSubject: t\n\n\nFrom c\n\n",
       {"s", "t", ""}},
      {"not quite a separator",
       "From a\nSubject: s\n\nb\n\nfrom x\n\nFromx\n",
       {"s|b||from x||Fromx"}},
      {"two empty lines kept as one",
       "From a\nSubject: s\n\nb\n\n\nFrom b\nSubject: t\n\nc\n",
       {"s|b|", "t|c"}},
      {"three empty lines kept as two", "From a\nSubject: s\n\nb\n\n\n\nFrom b\n\n", {"s|b||", ""}},
      {"two empty lines at the end", "From a\nSubject: s\n\nb\n\n\n", {"s|b|"}},
      {"one empty line at the end", "From a\nSubject: s\n\nb\n\n", {"s|b"}},
      {"empty first body line", "From a\nSubject: s\n\n\nb\n", {"s||b"}},
      {"headers up to the end", "From a\nSubject: s", {"s"}},
      {"separator at the very end", "From a\nSubject: s\n\nb\n\nFrom b\n", {"s|b"}},
      {"empty", "", {}},
      {"only a separator", "From a\n", {}},
      {"Ctrl-Z is data",
       "From a\nSubject: s\n\nb1\nb\x1a"
       "2\n\nFrom c\nSubject: t\n\n\x1a\n",
       {"s|b1|b\x1a"
        "2",
        "t|\x1a"}},
      {"long lines whole",
       "From a\nSubject: s\n\n" + x300 + "\n" + x10k + "\nnext\n",
       {"s|" + x300 + "|" + x10k + "|next"}},
      {"From quoting undone",
       "From a\n\n>From x\n>>From y\n>From\n>From:\n>>>From z\n>x\n",
       {"|From x|>From y|>From|>From:|>>From z|>x"}},
      {"quoted From after an empty line", "From a\n\nb\n\n>From x\n", {"|b||From x"}},
      {"empty lines inside a body",
       "From a\n\nb\nc\n\nd\n\n\ne\nFrom f\n\n\n\rFrom g\n\n\n\nFrom h\n\n",
       {"|b|c||d|||e|From f||", "|", ""}},
      {"bytes pass unchanged",
       std::string("From a\nSubject: s\n\nb\0c\x8d\n\x01k\n", 27),
       {std::string("s|b\0c\x8d|\x01k", 9)}},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(Cut(c.Bytes), c.Messages) << c.Name;
    EXPECT_EQ(Cut(c.Bytes, true), c.Messages) << c.Name << ", in runs";
  }
}

TEST(Mailbox, LongLinesAcrossTheBufferEnd) {
  // Lines that straddle the read buffer, a CR LF split by it, lines longer
  // than the buffer, a separator right after one.
  std::string bytes = "From a\nSubject: s\n\n";
  const std::string y(Mailbox::kBufferSize - bytes.size() - 1, 'y');
  const std::string w(Mailbox::kBufferSize * 2 + 7, 'w');
  bytes += y + "\r\nz\n" + w + "\nend\n\nFrom b\nSubject: " + w + "\n\n>" + w + "\n";
  for (bool runs : {false, true}) {
    std::vector<std::string> messages = Cut(bytes, runs);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "s|" + y + "|z|" + w + "|end");
    // The subject stops at the buffer's size (less the blank after the colon).
    EXPECT_EQ(messages[1].size(), Mailbox::kBufferSize - 1 + 2 + w.size());
    EXPECT_TRUE(messages[1].substr(Mailbox::kBufferSize - 1) == "|>" + w);
  }
}

TEST(Mailbox, LineEndsAtEveryPlaceAmongControlAndHighBytes) {
  // Bytes near the line ends (Ctrl-Z among them), NUL and high bytes in
  // front of the end, which falls at every place of a 32-byte block.
  const std::string noise("a\t\x01\x19\x1a\x1b\x80\xff\0\x1c\x9a\x8d", 12);
  // The end lies at offset 8 + length, after the separator and the empty line, so 300 lengths
  // cover all 32 places in a block more than once.
  for (std::size_t length = 1; length <= 300; ++length) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += noise[i % noise.size()];
    for (char end : {'\r', '\n'}) {
      EXPECT_EQ(Cut("From a\n\n" + line + end + "tail\n"),
                std::vector<std::string>{"|" + line + "|tail"})
          << length << " bytes, end " << static_cast<int>(end);
    }
  }
}

TEST(Mailbox, RunsStopAtQuotedAndEmptyLinesAtEveryPlace) {
  // A quoted separator, an empty line before one and an empty line inside
  // the text, each at every place of a 16-byte block after ordinary lines.
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string a(length, 'a');
    const std::string bytes =
        "From a\n\nx\n" + a + "\n>From q\n>x\n" + a + "\n\nb\n" + a + "\n\nFrom z\n\nc\n";
    const std::vector<std::string> messages = {"|x|" + a + "|From q|>x|" + a + "||b|" + a, "|c"};
    for (bool runs : {false, true})
      EXPECT_EQ(Cut(bytes, runs), messages) << length << " bytes, runs " << runs;
  }
}

// The envelope changes when a separator is consumed: SkipLine sets the first, and the ReadBody
// call that returns false sets the one of the next message. A caller that needs the old one must
// take it before the body is read to its end.
TEST(Mailbox, KeepsTheEnvelopeOfEachMessage) {
  test_support::TestFolder dir;
  test_support::WriteBytes(dir / "box", "From a@b Tue Dec 22 10:00:00 2026\n\nx\n\nFrom c\n\n");
  Mailbox mailbox;
  ASSERT_TRUE(mailbox.Open(ShortString(dir / "box")));
  mailbox.SkipLine();
  mailbox.ReadHeaders();
  EXPECT_EQ(mailbox.Envelope(), "a@b Tue Dec 22 10:00:00 2026");
  std::string_view piece;
  bool ends = false;
  // Reads the body to its end; otherwise the next ReadHeaders would take the remaining body lines
  // for headers.
  while (mailbox.ReadBody(&piece, &ends)) {
  }
  mailbox.ReadHeaders();
  EXPECT_EQ(mailbox.Envelope(), "c");
}

std::string Render(const MailHeaders& h) {
  std::string text = "F=" + h.From + " T=" + h.To + " S=" + h.Subject + " D=" + h.Date +
                     " O=" + h.Organization + " N=" + h.Newsgroups;
  if (!h.MessageId.empty()) text += " M=" + h.MessageId;
  if (!h.InReplyTo.empty()) text += " I=" + h.InReplyTo;
  if (!h.References.empty()) text += " R=" + h.References;
  if (!h.ContentTransferEncoding.empty()) text += " C=" + h.ContentTransferEncoding;
  return text;
}

// Returns a copy, since ReadHeaders gives a reference into the mailbox, which is gone when this
// function ends. The block needs no empty line at its end: the end of the file closes it as well.
MailHeaders HeadersOf(const std::string& block) {
  test_support::TestFolder dir;
  test_support::WriteBytes(dir / "box", "From x\n" + block);
  Mailbox mailbox;
  EXPECT_TRUE(mailbox.Open(ShortString(dir / "box")));
  mailbox.SkipLine();
  return mailbox.ReadHeaders();
}

TEST(Mailbox, ReadsTheKeptHeaders) {
  const struct {
    std::string Block;
    std::string Expected;
  } cases[] = {
      {"From: a\nTo: b\nSubject: c\nDate: d\nOrganization: e\nNewsgroups: f\n\nbody: x\n",
       "F=a T=b S=c D=d O=e N=f"},
      {"fRoM: a\nsubject:xyz\nNEWSGROUPS:  g\n", "F=a T= S=xyz D= O= N=g"},
      {"Subject: one\nSubject: two\n", "F= T= S=two D= O= N="},
      {"Subject:\nFrom\nReply-To: x\n: z\n", "F= T= S= D= O= N="},
      {"Subject: long\n  and folded\n\tonce more \nX-Other: a\n more\n",
       "F= T= S=long  and folded once more D= O= N="},
      {"Subject:\ttabbed\tvalue\t\n", "F= T= S=tabbed value D= O= N="},
      {" leading continuation\nTo: t\n", "F= T=t S= D= O= N="},
      {"Newsgroups: a.b,\n c.d\nNo colon here\n e\n", "F= T= S= D= O= N=a.b, c.d"},
      {"From: a\n\nSubject: body\n", "F=a T= S= D= O= N="},
      {"Message-ID: <1@a>\nIn-Reply-To: <0@a>\nreferences: <x@a>\n <0@a>\n",
       "F= T= S= D= O= N= M=<1@a> I=<0@a> R=<x@a> <0@a>"},
      // Names near the kept ones.
      {"Organizations: n\nXrom: n\nFROM-: n\nfrom : n\nDate:: n\nOrganizatioN: y\n",
       "F= T= S= D=: n O=y N="},
      {"To-long-for-a-kept-name: a: b\nSUBJECT :x\nT\xcf: z\n", "F= T= S= D= O= N="},
      // The longest kept name, a byte short and a byte long, and names of
      // kept lengths that are no kept name.
      {"Content-Transfer-Encoding: q\nContent-Transfer-Encodin: n\n"
       "Content-Transfer-Encodings: n\nFrog: n\nTq: n\nSubjecT: s\ndATE: d\n",
       "F= T= S=s D=d O= N= C=q"},
  };
  for (const auto& c : cases) EXPECT_EQ(Render(HeadersOf(c.Block)), c.Expected) << c.Block;
}

TEST(Mailbox, FoldedValuesAreKeptWhole) {
  MailHeaders h =
      HeadersOf("Subject: " + std::string(200, 's') + "\n " + std::string(200, 't') + "\n");
  EXPECT_EQ(h.Subject, std::string(200, 's') + " " + std::string(200, 't'));
  // A value stops growing at the buffer's size.
  std::string block = "Subject: x\n";
  // Gives about 300,000 bytes, more than the limit of 262,144. The blank after the colon counts
  // towards the limit and is trimmed later, which leaves one byte less; the cut falls inside a run
  // of y, so nothing is trimmed at the end.
  for (int i = 0; i < 300; ++i) block += " " + std::string(1000, 'y') + "\n";
  EXPECT_EQ(HeadersOf(block).Subject.size(), Mailbox::kBufferSize - 1);
}

// The Message-ID after the empty line belongs to the body and must not replace the one in the
// headers.
TEST(Mailbox, KeepsTheIdentityHeadersUnfolded) {
  MailHeaders h = HeadersOf(
      "message-id: <a@b.c>\nIn-Reply-To: <p@b.c>\n (comment)\nREFERENCES: <r1@b.c>\n\t<r2@b.c>\n"
      "\nMessage-ID: <body@x>\n");
  EXPECT_EQ(h.MessageId, "<a@b.c>");
  EXPECT_EQ(h.InReplyTo, "<p@b.c> (comment)");
  EXPECT_EQ(h.References, "<r1@b.c> <r2@b.c>");
}

// The parent's id ends the References list: a long list is kept whole.
TEST(Mailbox, LongReferencesAreKeptWhole) {
  std::string ids;
  // Each id begins with a blank and so continues the header in front of it.
  for (int i = 0; i < 30; ++i) ids += " <id" + std::to_string(i) + "@example.org>\n";
  MailHeaders folded = HeadersOf("References:" + ids + " <last@example.org>\n");
  EXPECT_TRUE(folded.References.starts_with("<id0@example.org> <id1@example.org>"));
  EXPECT_TRUE(folded.References.ends_with("<id29@example.org> <last@example.org>"));
  // The second References header clears the whole unfolded list, not just its last line.
  MailHeaders one_line = HeadersOf("References: <x>\n" + ids + "References: <only@x>\n");
  EXPECT_EQ(one_line.References, "<only@x>");
}

TEST(Mailbox, AMissingFileDoesNotOpen) {
  test_support::TestFolder dir;
  Mailbox mailbox;
  // After a failed Open the mailbox counts as ended, so AtEnd is true without a read. Calling Open
  // again is allowed, as it closes first; a folder is refused too.
  EXPECT_FALSE(mailbox.Open(ShortString(dir / "nobody")));
  EXPECT_TRUE(mailbox.AtEnd());
  EXPECT_FALSE(mailbox.Open(ShortString(dir.Path())));
}

TEST(Mailbox, AReadFailureEndsTheFileAndIsKept) {
  // Reading the process's own memory at offset 0 fails with EIO.
  test_support::TestFolder dir;
  std::filesystem::create_symlink("/proc/self/mem", dir / "box");
  Mailbox mailbox;
  if (!mailbox.Open(ShortString(dir / "box"))) GTEST_SKIP() << "no /proc/self/mem";
  EXPECT_TRUE(mailbox.AtEnd());
  EXPECT_TRUE(mailbox.Failed());
  EXPECT_NE(mailbox.ErrorCode(), 0) << "the system's reason is kept";
}

// The subjects of the messages read from the descriptor, at most limit bytes.
std::vector<std::string> Subjects(int fd, std::uint64_t limit, Mailbox* mailbox) {
  std::vector<std::string> subjects;
  mailbox->Attach(fd, limit);
  mailbox->SkipLine();
  while (!mailbox->AtEnd()) {
    subjects.push_back(mailbox->ReadHeaders().Subject);
    std::string_view piece;
    bool ends = false;
    while (mailbox->ReadBody(&piece, &ends)) {
    }
  }
  return subjects;
}

// Bytes past the limit (appended after the size was taken) are not read.
TEST(Mailbox, ReadsNoFurtherThanItsLimit) {
  test_support::TestFolder dir;
  const std::string first = "From a\nSubject: one\n\nx\n\n";
  const std::string second = "From b\nSubject: two\n\ny\n";
  test_support::WriteBytes(dir / "box", first + second);
  const struct {
    std::uint64_t Limit;
    std::vector<std::string> Subjects;
  } cases[] = {
      {first.size(), {"one"}},
      {first.size() + second.size(), {"one", "two"}},
      {UINT64_MAX, {"one", "two"}},
      {0, {}},
  };
  for (const auto& c : cases) {
    int fd = open((dir / "box").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Mailbox mailbox;
    EXPECT_EQ(Subjects(fd, c.Limit, &mailbox), c.Subjects) << c.Limit;
    EXPECT_FALSE(mailbox.Failed());
    EXPECT_FALSE(mailbox.Stopped());
    close(fd);
  }
}

// The journal's CRC is summed on the way and the backup's copy written on
// the way: each must cover exactly what was read, across buffer refills and
// up to a limit that may fall inside a line.
TEST(Mailbox, SumsAndCopiesTheBytesItReads) {
  test_support::TestFolder dir;
  std::string bytes;
  while (bytes.size() < 2 * Mailbox::kBufferSize + 1000)
    bytes += "From a\nSubject: s\n\n" + std::string(1000, 'x') + "\r\n\n";
  test_support::WriteBytes(dir / "box", bytes);
  const std::uint64_t limits[] = {0, 7, Mailbox::kBufferSize + 3, bytes.size(), UINT64_MAX};
  for (const std::uint64_t limit : limits) {
    int fd = open((dir / "box").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const int copy = open((dir / "copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(copy, 0);
    Mailbox mailbox;
    mailbox.CopyInto(copy);
    Subjects(fd, limit, &mailbox);
    const std::size_t taken = limit < bytes.size() ? static_cast<std::size_t>(limit) : bytes.size();
    EXPECT_EQ(mailbox.BytesRead(), taken) << limit;
    EXPECT_EQ(mailbox.ReadCrc(), ExtendCrc(0, bytes.data(), taken)) << limit;
    EXPECT_EQ(mailbox.CopyError(), 0) << limit;
    close(copy);
    EXPECT_EQ(test_support::ReadBytes(dir / "copy"), bytes.substr(0, taken)) << limit;
    close(fd);
  }
}

// A copy that cannot be written is kept as a failure of the copy alone: the
// mailbox reads on to its end.
TEST(Mailbox, AFailedCopyLeavesTheReading) {
  test_support::TestFolder dir;
  test_support::WriteBytes(dir / "box", "From a\nSubject: one\n\nx\n\nFrom b\nSubject: two\n\ny\n");
  int fd = open((dir / "box").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  Mailbox mailbox;
  mailbox.CopyInto(fd);  // open for reading only
  EXPECT_EQ(Subjects(fd, UINT64_MAX, &mailbox), (std::vector<std::string>{"one", "two"}));
  EXPECT_NE(mailbox.CopyError(), 0);
  EXPECT_FALSE(mailbox.Failed());
  close(fd);
}

// A stop asked for by a signal ends the reading as if the file ended there.
TEST(Mailbox, AStopEndsTheFile) {
  test_support::TestFolder dir;
  std::string bytes;
  for (int i = 0; i < 20000; ++i)
    bytes += "From a\nSubject: s\n\n" + std::string(100, 'x') + "\n\n";
  test_support::WriteBytes(dir / "box", bytes);
  test_support::ChildResult r = test_support::RunInChild([&] {
    platform::WatchStopSignals();
    int fd = open((dir / "box").c_str(), O_RDONLY);
    Mailbox mailbox;
    mailbox.Attach(fd);
    mailbox.SkipLine();
    std::size_t read = 0;
    for (; !mailbox.AtEnd(); ++read) {
      if (read == 10) raise(SIGTERM);
      mailbox.ReadHeaders();
      std::string_view piece;
      bool ends = false;
      while (mailbox.ReadBody(&piece, &ends)) {
      }
    }
    platform::ConsoleWriteLine(std::to_string(read) + (mailbox.Stopped() ? " stopped" : ""));
  });
  ASSERT_EQ(r.ExitCode, 0);
  // The buffer already read is cut to its end at most; the rest is not read.
  const std::size_t read = std::stoul(r.Output);
  EXPECT_GE(read, 11u);
  EXPECT_LT(read, 20000u);
  EXPECT_TRUE(r.Output.ends_with(" stopped\n")) << r.Output;
}

}  // namespace
}  // namespace zelta
