#include "selector/article_scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "selector/stored_message_format.h"
#include "tests/support/byte_files.h"
#include "tests/support/console_text.h"
#include "tests/support/stored_message_bytes.h"
#include "tests/support/temp_folder.h"

namespace vornik {
namespace {

using common::operator""_cp866;
using std::string_view_literals::operator""sv;
using test_support::CaptureConsole;
using test_support::ConsoleText;
using test_support::StoredMessage;
using test_support::TestFolder;
using test_support::WriteBytes;

TEST(ReadMessageLineTest, LinesOfAMessageText) {
  struct Case {
    std::string Bytes;
    std::vector<std::string> Lines;  // until the stream fails; the last is the failing read
  };
  const Case cases[] = {
      {"ab\r\ncd\re", {"ab", "cd", "e"}},
      {"a\nb\r\n\rc\r", {"ab", "", "c", ""}},
      {std::string("\0x\r\0", 4), {std::string("\0x", 2), std::string("\0", 1)}},
      {std::string(300, 'x') + "\ry\r", {std::string(255, 'x'), "y", ""}},
      {"", {""}},
      {"no line end at all", {"no line end at all"}},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    WriteBytes(folder / "m", c.Bytes);
    MessageStream stream(folder / "m");
    std::vector<std::string> lines;
    do lines.push_back(ReadMessageLine(stream).str());
    while (!stream.Failed() && lines.size() < 10);
    EXPECT_EQ(lines, c.Lines) << c.Bytes;
    EXPECT_EQ(ReadMessageLine(stream).str(), "");
  }
}

TEST(ReadMessageLineTest, MissingFileReadsNothing) {
  TestFolder folder;
  MessageStream stream(folder / "none");
  EXPECT_TRUE(stream.Failed());
  EXPECT_EQ(ReadMessageLine(stream).str(), "");
  char bytes[4] = {1, 2, 3, 4};
  stream.Read(bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0'));
}

SelectorConfig FriendsConfig() {
  SelectorConfig config;
  config.Friends.Insert({common::ShortString("Вася"_cp866), "VASYA"});
  return config;
}

TEST(ParseArticleTest, FieldsOfTheDashLine) {
  struct Case {
    std::string Line;  // the whole dash line
    std::int32_t Number;
    std::string Size, Author, Subject;
    char Reply;
    std::string_view Friend;
  };
  const Case cases[] = {
      {"-       123 12K  Ivan  Hello world ", 123, "12K ", "Ivan", "Hello world ", ' ', " "},
      {"-    123    800 Ivan Hi", 0, "800 ", "Ivan", "Hi", ' ', " "},
      {"-       123   800 Ivan Hi", 123, "  80", "800", "Ivan Hi", ' ', " "},
      {"-    12a456 1K Ivan Hi", 0, "1K I", "Ivan", "Hi", ' ', " "},
      {"-        -5 1K Ivan Hi", -5, "1K I", "Ivan", "Hi", ' ', " "},
      {"-       $1F 1K Ivan Hi", 31, "1K I", "Ivan", "Hi", ' ', " "},
      {"-     12 45 1K Ivan Hi", 0, "1K I", "Ivan", "Hi", ' ', " "},
      {"-       123", 123, "", "", "", ' ', " "},
      {"-", 0, "", "", "", ' ', " "},
      {"-xxxx    17 4K vasya Re: Re: Hello", 17, "4K v", "vasya", "Re: Hello", 'r', "Вася"_cp866},
      {"-       17 4K VaSyA RE: Hello", 0, "K Va", "VaSyA", "Hello", 'r', "Вася"_cp866},
      {"-        17 4K\tVasya Re:Hello", 17, "4K\tV", "Re:Hello", "", ' ', " "},
      {"-        17 12345678K Vasya re: ", 17, "1234", "Vasya", "", 'r', "Вася"_cp866},
      {std::string("-        17 1K \x80\xA0 \0Hi"sv), 17, "1K \x80", "\x80\xA0",
       std::string("\0Hi"sv), ' ', " "},
  };
  SelectorConfig config = FriendsConfig();
  for (const Case& c : cases) {
    ArticleEntry article = ParseArticle(config, common::ShortString(c.Line).From(6));
    EXPECT_EQ(article.Number, c.Number) << c.Line;
    EXPECT_EQ(article.SizeText().str(), c.Size) << c.Line;
    EXPECT_EQ(article.Author().str(), c.Author) << c.Line;
    EXPECT_EQ(article.Subject().str(), c.Subject) << c.Line;
    EXPECT_EQ(article.ReplyFlag, static_cast<unsigned char>(c.Reply)) << c.Line;
    EXPECT_EQ(article.FriendName().view(), c.Friend) << c.Line;
    EXPECT_FALSE(article.Marked);
  }
}

// The groups as text: "name: number flag subject | ..." one line per group.
std::string Dump(const GroupTable& groups) {
  std::string out;
  for (std::size_t g = 0; g < groups.Count(); ++g) {
    const NewsGroup& group = groups.At(g);
    out += "[" + group.Name.str() + "]";
    for (std::size_t a = 0; a < group.Articles.Count(); ++a) {
      const ArticleEntry& article = group.Articles.At(a);
      out += " " + std::to_string(article.Number) + static_cast<char>(article.ReplyFlag) +
             article.Subject().str() + ";";
    }
    out += "\n";
  }
  return out;
}

struct Scan {
  GroupTable Groups;
  UserName User;
  ListFiles Lists;
};

void ScanFolder(const TestFolder& folder, Scan& scan) {
  SelectorConfig config;
  config.NewsFolder = common::ShortString(folder.Prefix());
  common::Failure failure;
  EXPECT_TRUE(ScanArticleLists(config, scan.Groups, scan.User, &scan.Lists, &failure))
      << failure.Message;
}

// A list line with number, size, author and subject in their columns.
std::string Art(int number, const std::string& subject) {
  char head[40];
  std::snprintf(head, sizeof head, "-    %6d 2K   Author ", number);
  return head + subject + "\r";
}

TEST(ScanArticleListsTest, GrammarOfListMessages) {
  struct Case {
    const char* Name;
    std::vector<std::string> Texts;  // one message each: 1.msg, 2.msg, ...
    std::string Groups;
  };
  const Case cases[] = {
      {"blocks end at an empty line",
       {"Hello\rGROUP a.b\r" + Art(1, "One") + Art(2, "Two") + "\r" + Art(3, "Lost") + "Group x\r" +
        "group y\r" + "GROUP c \r" + Art(4, "Four") + "\r"},
       "[a.b] 1 One; 2 Two;\n[c ] 4 Four;\n"},
      {"empty line right after GROUP",
       {"GROUP a\r\r" + Art(1, "One") + Art(2, "Two") + "\r" + Art(3, "Out") + "GROUP b\r"},
       "[a] 1 One; 2 Two;\n"},
      {"block to the end of the text with CR LF and the final NUL",
       {"GROUP a\r\n" + Art(1, "One\n") + Art(2, "Two") + std::string("\0", 1)},
       "[a] 1 One; 2 Two;\n"},
      {"last dash line without CR",
       {"GROUP a\r" + Art(1, "One") + "-         2 1K Au Two"},
       "[a] 1 One; 2 Two;\n"},
      {"continuation lines and text before the first dash",
       {"GROUP a\r>>>    77 1K Au Early\r" + Art(1, "Split ") + ">  across \r>xxthree\r" +
        "other line\r" + Art(2, "Next") + ">  tail\r"},
       "[a] 77 Early; 2 Nexttail; 1 Split across three;\n"},
      {"duplicates and replies",
       {"GROUP a\r" + Art(1, "Hello") + Art(2, "Re: Hello") + Art(3, "RE: Hello") +
            Art(4, "Re: Other") + Art(5, "Other"),
        "GROUP a\r" + Art(6, "Hello") + Art(7, "New") + "\rGROUP b\r" + Art(8, "Hello")},
       "[a] 1 Hello; 7 New; 4rOther;\n[b] 8 Hello;\n"},
      {"groups without articles vanish",
       {"GROUP empty\r\rtext\r\rGROUP dashless\r>only continuation\r",
        "GROUP kept\r" + Art(1, "x")},
       "[dashless] 0 ;\n[kept] 1 x;\n"},
      {"empty group name",
       {"GROUP\r" + Art(1, "a") + "\rGROUPX\r" + Art(2, "b")},
       "[] 1 a; 2 b;\n"},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    for (std::size_t i = 0; i < c.Texts.size(); ++i)
      WriteBytes(folder / (std::to_string(i + 1) + ".msg"), StoredMessage("User", c.Texts[i]));
    Scan scan;
    ScanFolder(folder, scan);
    EXPECT_EQ(Dump(scan.Groups), c.Groups) << c.Name;
  }
}

TEST(ScanArticleListsTest, LongContinuationIsCut) {
  TestFolder folder;
  WriteBytes(folder / "1.msg", StoredMessage("User", "GROUP a\r" + Art(1, std::string(200, 's')) +
                                                         ">  " + std::string(200, 't') + "\r"));
  Scan scan;
  ScanFolder(folder, scan);
  ASSERT_EQ(scan.Groups.Count(), 1u);
  std::string subject = scan.Groups.At(0).Articles.At(0).Subject().str();
  EXPECT_EQ(subject, std::string(200, 's') + std::string(36, 't'));
}

TEST(ScanArticleListsTest, WhichMessagesAreScannedAndTheUserName) {
  TestFolder folder;
  std::string list = "GROUP a\r" + Art(1, "x");
  WriteBytes(folder / "1.MSG", StoredMessage("First", list));
  WriteBytes(folder / "2.msg", StoredMessage("", "GROUP hidden\r" + Art(2, "y")));
  std::string named = StoredMessage("Second", "no groups here\r");
  named[stored_message::kToNameOffset + 20] = 'Z';  // bytes after the NUL travel too
  WriteBytes(folder / "3.msg", named);
  WriteBytes(folder / "4.msg", std::string(50, 'q'));  // short, to-name cut off
  WriteBytes(folder / "4.txt", StoredMessage("Other", "GROUP txt\r" + Art(3, "z")));
  std::filesystem::create_directory(folder / "5.msg");
  WriteBytes(folder / ".6.msg", StoredMessage("Hidden", "GROUP dot\r" + Art(3, "z")));
  Scan scan;
  ScanFolder(folder, scan);
  EXPECT_EQ(Dump(scan.Groups), "[a] 1 x;\n");
  // Only messages with a GROUP line are lists; the others stay after the run.
  EXPECT_EQ(scan.Lists, ListFiles{folder.Prefix() + "1.MSG"});
  // 4.msg holds 14 bytes of to-name: it still counts as the last one scanned.
  EXPECT_EQ(scan.User.Text(), std::string(14, 'q'));

  std::filesystem::remove(folder / "4.msg");
  Scan again;
  ScanFolder(folder, again);
  EXPECT_EQ(again.User.Text(), "Second");
  EXPECT_EQ(again.User.Bytes[20], 'Z');
}

TEST(ScanArticleListsTest, HugeGroupAndHugeLines) {
  TestFolder folder;
  std::string text = "GROUP big\r";
  for (int i = 0; i < 100000; ++i) text += Art(i, "Subject " + std::to_string(i));
  text += "\rGROUP " + std::string(3000000, 'g') + "\r" + Art(1, std::string(2000000, 'h'));
  WriteBytes(folder / "1.msg", StoredMessage("User", text));
  Scan scan;
  ScanFolder(folder, scan);
  ASSERT_EQ(scan.Groups.Count(), 2u);
  EXPECT_EQ(scan.Groups.At(0).Articles.Count(), 100000u);
  EXPECT_EQ(scan.Groups.At(0).Articles.At(0).Subject().str(), "Subject 0");
  EXPECT_EQ(scan.Groups.At(1).Name.size(), 249u);
  EXPECT_EQ(scan.Groups.At(1).Articles.At(0).Subject().size(), 255u - 24);
}

TEST(ScanArticleListsTest, NoListsFailsAfterThePatternLine) {
  struct Case {
    const char* Name;
    std::vector<std::string> Messages;
  };
  const std::string list = "GROUP a\r" + Art(1, "x");
  const Case cases[] = {
      {"empty folder", {}},
      {"GROUP on the last line without CR", {StoredMessage("User", "text\rGROUP a")}},
      {"to-name empty", {StoredMessage("", list)}},
      {"no CR anywhere", {StoredMessage("User", "GROUP a -      1 1K A x")}},
      {"shorter than the header", {StoredMessage("User", "").substr(0, 189)}},
      {"group without article lines", {StoredMessage("User", "GROUP a\r\r\r" + Art(1, "x"))}},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    for (std::size_t i = 0; i < c.Messages.size(); ++i)
      WriteBytes(folder / (std::to_string(i + 1) + ".msg"), c.Messages[i]);
    Scan scan;
    SelectorConfig config;
    config.NewsFolder = common::ShortString(folder.Prefix());
    common::Failure failure;
    bool found = true;
    const std::string printed = CaptureConsole(
        [&] { found = ScanArticleLists(config, scan.Groups, scan.User, &scan.Lists, &failure); });
    EXPECT_FALSE(found) << c.Name;
    EXPECT_EQ(printed, folder.Prefix() + "*.msg  ") << c.Name;
    EXPECT_EQ(ConsoleText(failure.Message), "Нет списков статей") << c.Name;
  }
  Scan scan;
  SelectorConfig config;
  config.NewsFolder = "/nonexistent/folder\\";
  common::Failure failure;
  const std::string printed = CaptureConsole(
      [&] { EXPECT_FALSE(ScanArticleLists(config, scan.Groups, scan.User, nullptr, &failure)); });
  EXPECT_EQ(printed + ConsoleText(failure.Message),
            "/nonexistent/folder/*.msg  Нет списков статей");
}

}  // namespace
}  // namespace vornik
