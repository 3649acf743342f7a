#include "selector/request_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "common/cp866.h"
#include "selector/stored_message_format.h"
#include "tests/support/byte_files.h"
#include "tests/support/console_text.h"
#include "tests/support/stored_message_bytes.h"
#include "tests/support/temp_folder.h"

namespace vornik {
namespace {

using common::operator""_cp866;
using test_support::CaptureConsole;
using test_support::ConsoleText;
using test_support::ListNames;
using test_support::ReadBytes;
using test_support::StoredMessage;
using test_support::TestFolder;
using test_support::WriteBytes;
using std::string_literals::operator""s;
using std::string_view_literals::operator""sv;

constexpr std::uint16_t kLocal = stored_message::kAttrLocal;
constexpr std::uint16_t kSent = stored_message::kAttrSent;

struct Article {
  std::string Subject;
  std::int32_t Number;
  std::string Size;
  bool Marked;
};

struct Selection {
  GroupTable Groups;
  MarkedTotals Totals;
  UserName User;
  SelectorConfig Config;
  ListFiles Lists;
};

// Groups with their articles; the marked ones are toggled as the screen would.
void Fill(Selection& s, const std::string& folder,
          const std::vector<std::pair<std::string, std::vector<Article>>>& groups) {
  s.Config.NewsFolder = common::ShortString(folder);
  for (const auto& [name, articles] : groups) {
    NewsGroup group;
    group.Name = common::ShortString(name);
    NewsGroup& kept = s.Groups.Insert(std::move(group));
    for (const Article& a : articles) {
      ArticleEntry& entry = kept.Articles.Insert(ArticleEntry(
          a.Number, " ", ' ', common::ShortString(a.Size), "Au", common::ShortString(a.Subject)));
      if (a.Marked) s.Totals.Toggle(entry);
    }
  }
  std::string name("Ivan Petrov\0junk", 16);
  std::copy(name.begin(), name.end(), s.User.Bytes.begin());
}

// What the selector prints for a request made after prepare: the lines
// written, then the failure's line as main prints it.
struct Outcome {
  bool Written = false;
  std::string Output;
};

Outcome RequestAfter(const std::function<void(Selection&)>& prepare) {
  Selection s;
  prepare(s);
  common::Failure failure;
  Outcome outcome;
  outcome.Output = CaptureConsole([&] {
    outcome.Written = WriteRequest(s.Config, s.Groups, s.User, s.Totals, s.Lists, &failure);
  });
  if (!outcome.Written) outcome.Output += ConsoleText(failure.Message) + "\n";
  return outcome;
}

const std::vector<std::pair<std::string, std::vector<Article>>> kTwoGroups = {
    {"b.two", {{"Beta", 5, "", true}, {"Alpha", 17, "800", true}, {"Gamma", 9, "1K", false}}},
    {"c.none", {{"Only", 1, "5K", false}}},
    {"a.one", {{"x", -3, "12K", true}, {"y", 0, "1", true}}},
};

TEST(WriteRequestTest, RequestByteForByte) {
  TestFolder folder;
  auto result = RequestAfter([&](Selection& s) { Fill(s, folder.Prefix(), kTwoGroups); });
  EXPECT_TRUE(result.Written);
  EXPECT_EQ(result.Output, "4 статьи (12.8K)... OK\n");
  ASSERT_EQ(ListNames(folder.Path()), std::vector<std::string>{"2.msg"});
  std::string bytes = ReadBytes(folder / "2.msg");
  const std::string_view text = "GROU a.one\rART -3\rART 0\rGROU b.two\rART 17\rART 5\rQUIT\r\0"sv;
  ASSERT_EQ(bytes.size(), 190u + text.size());

  std::string header(190, '\0');
  header.replace(0, 16, std::string("Ivan Petrov\0junk", 16));
  // The date comes from the clock: check its form, then blank it.
  std::string date = bytes.substr(144, 20);
  EXPECT_EQ(date[2], ' ');
  EXPECT_EQ(date[6], ' ');
  EXPECT_EQ(date.substr(9, 2), "  ");
  EXPECT_EQ(date[13], ':');
  EXPECT_EQ(date[16], ':');
  EXPECT_EQ(date[19], '\0');
  std::string today = common::TodayMessageDate().str();
  EXPECT_EQ(date.substr(0, 9), today.substr(5, 9));  // " 5 Jul 95"
  header.replace(144, 19, date.substr(0, 19));
  header[187] = 0x01;
  EXPECT_EQ(bytes.substr(0, 190), header);
  EXPECT_EQ(bytes.substr(190), text);
}

TEST(WriteRequestTest, DeletesListsAndSentMessagesAndTakesTheFreeNumber) {
  struct Message {
    std::string Name;
    std::uint16_t Attribute;
    bool List;  // the scan read a list from it
  };
  struct Case {
    const char* Name;
    std::vector<Message> Messages;
    std::vector<std::string> After;
  };
  const Case cases[] = {
      {"empty folder", {}, {"2.msg"}},
      {"lists go, the user's unsent stay",
       {{"1.msg", 0, true},
        {"2.MSG", kLocal, false},
        {"3.msg", kLocal | kSent, false},
        {"5.msg", kSent, false},
        {"6.msg", kLocal, false}},
       {"2.MSG", "3.msg", "6.msg"}},
      {"received without a list stays",
       {{"1.msg", 0, true}, {"2.msg", 0, false}, {"4.msg", 0xFEF7, false}},
       {"2.msg", "3.msg", "4.msg"}},
      {"1 stays, 2 is free",
       {{"1.msg", kLocal, false}, {"4.msg", 0xFEF7, true}},
       {"1.msg", "2.msg"}},
      {"a run of kept numbers",
       {{"2.msg", kLocal, false}, {"3.msg", 0xFFFF ^ kSent, true}, {"5.msg", kLocal, false}},
       {"2.msg", "3.msg", "4.msg", "5.msg"}},
      {"an old request is overwritten",
       {{"REQUEST", 0, false}, {"notes.txt", 0, false}},
       {"2.msg", "notes.txt"}},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    for (const Message& m : c.Messages)
      WriteBytes(folder / m.Name, StoredMessage("User", "text\r", m.Attribute));
    auto result = RequestAfter([&](Selection& s) {
      Fill(s, folder.Prefix(), {{"g", {{"s", 1, "1", true}}}});
      for (const Message& m : c.Messages)
        if (m.List) s.Lists.insert(folder.Prefix() + m.Name);
    });
    EXPECT_TRUE(result.Written) << c.Name;
    EXPECT_EQ(result.Output, "1 статья (1)... OK\n") << c.Name;
    EXPECT_EQ(ListNames(folder.Path()), c.After) << c.Name;
  }
}

TEST(WriteRequestTest, NothingMarkedLeavesTheFolder) {
  TestFolder folder;
  WriteBytes(folder / "1.msg", StoredMessage("User", "GROUP g\r"));
  auto result = RequestAfter([&](Selection& s) {
    Fill(s, folder.Prefix(), {{"g", {{"s", 1, "1", true}, {"t", 2, "1", false}}}});
    s.Totals.Toggle(s.Groups.At(0).Articles.At(0));  // marked and unmarked again
  });
  EXPECT_FALSE(result.Written);
  EXPECT_EQ(result.Output, "ничего не выбрал\n");
  EXPECT_EQ(ListNames(folder.Path()), std::vector<std::string>{"1.msg"});
}

// Shorter than the header, with the sent bit where the attribute would be,
// or with no byte at all: no message, so it stays and the run goes on.
TEST(WriteRequestTest, FileShorterThanTheHeaderIsNoMessage) {
  TestFolder folder;
  std::string short_sent(189, 'x');
  short_sent[186] = static_cast<char>(kSent);
  short_sent[187] = 0;
  WriteBytes(folder / "1.msg", StoredMessage("User", ""));
  WriteBytes(folder / "2.msg", short_sent);
  WriteBytes(folder / "3.msg", "");
  auto result = RequestAfter([&](Selection& s) {
    Fill(s, folder.Prefix(), {{"g", {{"s", 1, "2K", true}}}});
    s.Lists.insert(folder.Prefix() + "1.msg");
  });
  EXPECT_TRUE(result.Written);
  EXPECT_EQ(result.Output, "1 статья (2.0K)... OK\n");
  EXPECT_EQ(ListNames(folder.Path()), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
  EXPECT_EQ(ReadBytes(folder / "2.msg"), short_sent);
}

// An immutable file cannot be deleted even by root; skipped where the flag
// cannot be set.
bool SetImmutable(const std::string& path, bool on) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

TEST(WriteRequestTest, UndeletableMessageStopsTheRenameButNotTheOtherDeletions) {
  TestFolder folder;
  WriteBytes(folder / "1.msg", StoredMessage("User", "", 0));
  WriteBytes(folder / "2.msg", StoredMessage("User", "", kSent));
  WriteBytes(folder / "3.msg", StoredMessage("User", "", 0));
  if (!SetImmutable(folder / "2.msg", true)) GTEST_SKIP() << "no immutable files here";
  auto result = RequestAfter([&](Selection& s) {
    Fill(s, folder.Prefix(), {{"g", {{"s", 1, "1", true}}}});
    s.Lists = {folder.Prefix() + "1.msg", folder.Prefix() + "3.msg"};
  });
  SetImmutable(folder / "2.msg", false);
  EXPECT_FALSE(result.Written);
  EXPECT_EQ(result.Output, "1 статья (1)... Как удалить " + folder.Prefix() + "*.msg?\n");
  EXPECT_EQ(ListNames(folder.Path()), (std::vector<std::string>{"2.msg", "request"}));
}

TEST(WriteRequestTest, SummarySaysArticlesInTheFormOfTheirCount) {
  const struct {
    std::uint32_t count;
    std::string_view summary;
  } cases[] = {
      {1, "1 статья (1.0K)... "_cp866},       {2, "2 статьи (2.0K)... "_cp866},
      {5, "5 статей (5.0K)... "_cp866},       {11, "11 статей (11.0K)... "_cp866},
      {21, "21 статья (21.0K)... "_cp866},    {22, "22 статьи (22.0K)... "_cp866},
      {111, "111 статей (111.0K)... "_cp866},
  };
  for (const auto& c : cases) {
    ArticleTable table;
    for (std::uint32_t i = 0; i < c.count; ++i)
      table.Insert(ArticleEntry(1, " ", ' ', "1K", "a", std::to_string(i)));
    MarkedTotals totals;
    totals.MarkAll(table, true);
    EXPECT_EQ(RequestSummary(totals).str(), c.summary) << c.count;
  }
}

// Names held by what is no regular file (a folder, a FIFO, which would
// block the open, a link) are passed over, for the request while it is
// written and for its number: the marks always end in a request.
TEST(WriteRequestTest, NamesHeldByOtherEntriesArePassedOver) {
  TestFolder folder;
  WriteBytes(folder / "1.msg", StoredMessage("User", "", kLocal));
  std::filesystem::create_directory(folder / "2.msg");
  std::filesystem::create_directory(folder / "request");
  ASSERT_EQ(::mkfifo((folder / "request1").c_str(), 0600), 0);
  std::filesystem::create_symlink("nowhere", folder / "request2");
  std::filesystem::create_symlink("1.msg", folder / "3.msg");
  auto result = RequestAfter([&](Selection& s) {
    Fill(s, folder.Prefix(), {{"g", {{"s", 1, "1", true}}}});
  });
  EXPECT_TRUE(result.Written);
  EXPECT_EQ(result.Output, "1 статья (1)... OK\n");
  EXPECT_EQ(ListNames(folder.Path()),
            (std::vector<std::string>{"1.msg", "2.msg", "3.msg", "4.msg", "request", "request1",
                                      "request2"}));
  EXPECT_EQ(ReadBytes(folder / "4.msg").substr(190), "GROU g\rART 1\rQUIT\r"s + '\0');
}

// A request that cannot be written is said with its name before anything
// is deleted.
TEST(WriteRequestTest, UnwritableRequestNamesItAndKeepsTheLists) {
  TestFolder folder;
  WriteBytes(folder / "1.msg", StoredMessage("User", "", 0));
  WriteBytes(folder / "request", "left by an earlier run");
  if (!SetImmutable(folder / "request", true)) GTEST_SKIP() << "no immutable files here";
  auto result = RequestAfter([&](Selection& s) {
    Fill(s, folder.Prefix(), {{"g", {{"s", 1, "1", true}}}});
    s.Lists = {folder.Prefix() + "1.msg"};
  });
  SetImmutable(folder / "request", false);
  EXPECT_FALSE(result.Written);
  EXPECT_EQ(result.Output.rfind("Ошибка работы с \"" + folder.Prefix() + "request\" (", 0), 0u)
      << result.Output;
  EXPECT_EQ(ListNames(folder.Path()), (std::vector<std::string>{"1.msg", "request"}));
}

}  // namespace
}  // namespace vornik
