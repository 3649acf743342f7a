#include "selector/selector_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "common/cp866.h"
#include "tests/support/byte_files.h"
#include "tests/support/console_text.h"
#include "tests/support/temp_folder.h"

namespace vornik {
namespace {

using common::operator""_cp866;
using test_support::CaptureConsole;
using test_support::ConsoleText;
using test_support::TestFolder;
using test_support::WriteBytes;

// Loads text as the folder's VORNIK.CFG; *failure the outcome.
SelectorConfig LoadText(const TestFolder& folder, const std::string& text,
                        common::Failure* failure) {
  WriteBytes(folder / "VORNIK.CFG", text);
  SelectorConfig config;
  if (!config.LoadFrom(common::ShortString(folder / "VORNIK.CFG"), failure) &&
      failure->Message.empty())
    failure->Message = "(a failure without a message)";
  return config;
}

// A text that loads; any failure fails the test.
SelectorConfig LoadText(const TestFolder& folder, const std::string& text) {
  common::Failure failure;
  SelectorConfig config = LoadText(folder, text, &failure);
  EXPECT_EQ(failure.Message, "") << text;
  return config;
}

TEST(SelectorConfigTest, NewsFolderGetsItsBackslash) {
  struct Case {
    std::string Text;
    std::string Folder;
  };
  const Case cases[] = {
      {"news C:\\FIDO\\NEWS\r\n", "C:\\FIDO\\NEWS\\"},
      {"NEWS C:\\FIDO\\NEWS\\\r\n", "C:\\FIDO\\NEWS\\"},
      {"NeWs D:\r\n", "D:"},
      {"NEWS\r\n", ""},
      {"NEWS   C:\\My News  ; comment\r\n", "C:\\My News\\"},
      {"; only a comment\r\n\r\nGATE 2:5020/1\r\nNEWS /home/fido/news\n", "/home/fido/news\\"},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    SelectorConfig config = LoadText(folder, c.Text);
    EXPECT_EQ(config.NewsFolder.str(), c.Folder) << c.Text;
    EXPECT_EQ(config.Friends.Count(), 0u);
  }
}

TEST(SelectorConfigTest, FirstFriendOfAKeyWins) {
  TestFolder folder;
  SelectorConfig config =
      LoadText(folder, "NEWS x\r\n" + std::string("FRIEND Вася vasya\r\n"_cp866) +
                           "FRIEND Other VaSyA\r\nfriend Max max_k\r\n");
  ASSERT_EQ(config.Friends.Count(), 2u);
  ASSERT_NE(config.Friends.Find("VASYA"), nullptr);
  EXPECT_EQ(config.Friends.Find("VASYA")->Name.view(), "Вася"_cp866);
  ASSERT_NE(config.Friends.Find("MAX_K"), nullptr);
  EXPECT_EQ(config.Friends.Find("MAX_K")->Name.view(), "Max");
  EXPECT_EQ(config.Friends.Find("vasya"), nullptr);
  EXPECT_EQ(config.Friends.Find("MAX"), nullptr);
  config.Release();
  EXPECT_EQ(config.Friends.Find("VASYA"), nullptr);
}

TEST(SelectorConfigTest, ErrorsFailWithTheirText) {
  struct Case {
    std::string Text;
    std::string Message;
  };
  const Case cases[] = {
      {"NEWS a\r\nNEWS a\r\n", "Повтор NEWS на строке 2"},
      {"FRIEND A a\r\n", "Недописан .CFG: нет NEWS"},
      {"", "Недописан .CFG: нет NEWS"},
      {"NEWS a\r\nFRIEND Alone\r\n", "Неожиданный конец строки 2"},
      {"NEWS a\r\n\r\nFRIEND A a extra\r\n", "Лишние символы на строке 3"},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    common::Failure failure;
    LoadText(folder, c.Text, &failure);
    EXPECT_EQ(ConsoleText(failure.Message), c.Message) << c.Text;
  }
}

TEST(SelectorConfigTest, MissingFile) {
  TestFolder folder;
  SelectorConfig config;
  common::Failure failure;
  EXPECT_FALSE(config.LoadFrom(common::ShortString(folder / "VORNIK.CFG"), &failure));
  EXPECT_EQ(ConsoleText(failure.Message),
            "Что-то случилось с .CFG " + (folder / "vornik.cfg") + " (No such file or directory)");
  EXPECT_EQ(failure.DosError, 2);
}

TEST(SelectorConfigTest, UnknownKeywordIsALineAndTheRestLoads) {
  TestFolder folder;
  SelectorConfig config;
  const std::string printed =
      CaptureConsole([&] { config = LoadText(folder, "NEWZ b\r\nNEWS a\r\n"); });
  EXPECT_EQ(printed, "Неизвестное слово NEWZ на строке 1, пропускаю\n");
  EXPECT_EQ(config.NewsFolder.str(), "a\\");
}

TEST(SelectorConfigTest, LoadReadsTheFolderOfTheVariable) {
  TestFolder folder;
  WriteBytes(folder / "VORNIK.CFG", "NEWS " + folder.Prefix() + "\r\n");
  setenv("VORNIK", folder.Prefix().c_str(), 1);
  SelectorConfig config;
  common::Failure failure;
  EXPECT_TRUE(config.Load(&failure)) << failure.Message;
  unsetenv("VORNIK");
  EXPECT_EQ(config.NewsFolder.str(), folder.Prefix() + "\\");
}

}  // namespace
}  // namespace vornik
