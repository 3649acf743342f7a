#include "common/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace common {
namespace {

using common::operator""_cp866;
using test_support::ListNames;
using test_support::ReadBytes;
using test_support::TestFolder;
using test_support::WriteBytes;

std::vector<std::string> ReadAll(const std::string& path) {
  TextReader r;
  EXPECT_TRUE(r.Open(ShortString(path)));
  std::vector<std::string> lines;
  ShortString line;
  while (r.ReadLine(&line)) lines.push_back(line.str());
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.FirstFailure().has_value());
  return lines;
}

using Lines = std::vector<std::string>;

// In "a\r\r\nb" the first CR ends "a" and the second pairs with the LF, which gives one empty line
// between. The literal with 0x1A is split because the b after it would be read as another hex
// digit of the escape. Texts with zero bytes need an explicit length, or they would stop at the
// first zero.
TEST(TextReaderTest, LineEnds) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"", {}},
      {"\r\n", {""}},
      {"\n", {""}},
      {"abc", {"abc"}},
      {"a\x1A"
       "b\r\n",
       {"a"}},
      {"a\r\n\x1A\r\nb", {"a"}},
      {"\x1A", {}},
      {std::string("a\0b\r\n\0", 6), {std::string("a\0b", 3), std::string("\0", 1)}},
      {"\x8D\xA8\xE7\r\n\xFF", {"\x8D\xA8\xE7", "\xFF"}},
  };
  TestFolder tmp;
  for (const auto& c : cases) {
    WriteBytes(tmp / "t.cfg", c.bytes);
    EXPECT_EQ(ReadAll(tmp / "t.cfg"), c.lines) << c.bytes;
  }
}

TEST(TextReaderTest, LongLinesKeepTheirFirst255Bytes) {
  TestFolder tmp;
  std::string huge(3 * 1024 * 1024, 'x');
  // A different first byte shows that the start of the line is kept, not some later 255 bytes.
  huge[0] = 'h';
  std::string bytes = std::string(300, 'a') + "\r\n" + huge + "\nnext\r\n" + std::string(255, 'b');
  WriteBytes(tmp / "long.cfg", bytes);
  EXPECT_EQ(ReadAll(tmp / "long.cfg"),
            (Lines{std::string(255, 'a'), huge.substr(0, 255), "next", std::string(255, 'b')}));
}

TEST(TextReaderTest, BufferBoundariesDoNotSplitLineEnds) {
  TestFolder tmp;
  // CR as the last byte of one read and LF as the first of the next.
  std::string bytes = std::string(4095, 'a') + "\r\nb";
  WriteBytes(tmp / "edge.cfg", bytes);
  EXPECT_EQ(ReadAll(tmp / "edge.cfg"), (Lines{std::string(255, 'a'), "b"}));
}

TEST(TextReaderTest, FilesThatCannotBeRead) {
  TestFolder tmp;
  mkdir((tmp / "Folder").c_str(), 0755);
  const struct {
    std::string name;
    int dos_error;
  } cases[] = {
      {tmp / "missing.cfg", platform::kDosFileNotFound},
      {tmp / "FOLDER", platform::kDosAccessDenied},
      {tmp / "no/x.cfg", platform::kDosPathNotFound},
  };
  for (const auto& [name, dos_error] : cases) {
    TextReader r;
    EXPECT_FALSE(r.Open(ShortString(name))) << name;
    const std::optional<Failure> failure = r.FirstFailure();
    ASSERT_TRUE(failure.has_value()) << name;
    EXPECT_EQ(failure->Message, FailureText("Как прочитать "_cp866, name, dos_error));
    EXPECT_EQ(failure->Path, name);
    EXPECT_EQ(failure->DosError, dos_error) << name;
    ShortString line("stale");
    EXPECT_FALSE(r.ReadLine(&line));
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(r.AtEnd());
  }
}

TEST(TextReaderTest, FindsTheFileInAnyCase) {
  TestFolder tmp;
  WriteBytes(tmp / "zelta.cfg", "GATE 2:5020/9999.0\r\n");
  TextReader r;
  // The DOS-style name, with drive, backslash and capitals, must lead to the lower-case file
  // written above.
  ASSERT_TRUE(r.Open(ShortString("C:" + tmp.Path() + "\\ZELTA.CFG")));
  ShortString line;
  EXPECT_TRUE(r.ReadLine(&line));
  EXPECT_EQ(line, "GATE 2:5020/9999.0");
  EXPECT_FALSE(r.ReadLine(&line));
}

TEST(TextWriterTest, LinesEndWithLf) {
  TestFolder tmp;
  TextWriter w;
  ASSERT_TRUE(w.Create(ShortString(tmp.Path() + "\\0083D600.UU")));
  EXPECT_EQ(w.Name(), tmp.Path() + "\\0083D600.UU");
  EXPECT_EQ(TextFileName(w), w.Name());
  w.Write("From: ");
  w.WriteLine("a@b");
  w.WriteLine("");
  std::string big(10000, 'q');
  w.WriteLine(big);
  w.Write(std::string_view("\0", 1));
  EXPECT_TRUE(w.Close());
  EXPECT_FALSE(w.FirstFailure().has_value());
  EXPECT_EQ(ListNames(tmp.Path()), Lines{"0083d600.uu"});
  EXPECT_EQ(ReadBytes(tmp / "0083d600.uu"), "From: a@b\n\n" + big + "\n" + std::string(1, '\0'));
}

TEST(TextWriterTest, FailuresAreReported) {
  TestFolder tmp;
  TextWriter missing_folder;
  EXPECT_FALSE(missing_folder.Create(ShortString(tmp / "no/x.uu")));
  std::optional<Failure> failure = missing_folder.FirstFailure();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->Message,
            FailureText("Как записать "_cp866, tmp / "no/x.uu", platform::kDosPathNotFound));
  EXPECT_EQ(failure->DosError, platform::kDosPathNotFound);
  missing_folder.WriteLine("lost");
  EXPECT_FALSE(missing_folder.Close());
  EXPECT_EQ(missing_folder.FirstFailure()->DosError, platform::kDosPathNotFound);

  TextWriter full;
  if (!full.Create(ShortString("/dev/full"))) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(full.FirstFailure().has_value());
  full.WriteLine("x");
  EXPECT_FALSE(full.Close());
  failure = full.FirstFailure();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->Path, "/dev/full");
  EXPECT_EQ(failure->DosError, platform::kDiskFull);
  EXPECT_EQ(full.ErrorNumber(), platform::kDiskFull);
}

}  // namespace
}  // namespace common
