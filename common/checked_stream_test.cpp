#include "common/checked_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "common/cp866.h"
#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace common {
namespace {

using common::operator""_cp866;
using test_support::ReadBytes;
using test_support::TestFolder;
using test_support::WriteBytes;

std::string Pattern(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(i * 7 % 251);
  return s;
}

// Overwrites bytes of a file behind the stream's back.
void Scribble(const std::string& path, off_t at, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

class CheckedStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(tmp_ / "Data.Pkt", Pattern(3000)); }
  std::string Name(const std::string& rest) const { return tmp_.Path() + "\\" + rest; }
  TestFolder tmp_;
};

TEST_F(CheckedStreamTest, FailuresAreKeptWithTheFileName) {
  mkdir((tmp_ / "Folder").c_str(), 0755);
  const struct {
    std::string file;
    std::function<Failure(const std::string&)> action;
    std::string message;
    std::string shown;  // the name as the message prints it, a host path
    int dos_error;      // the system's reason handed up, 0 when none
  } cases[] = {
      {"MISSING.PKT",
       [](const std::string& n) {
         CheckedStream s(ShortString(n), platform::kOpenRead);
         return s.FirstFailure();
       },
       "(-2, 2)", "missing.pkt", 2},
      {"NONE\\X.PPP",
       [](const std::string& n) {
         CheckedStream s(ShortString(n), platform::kOpenCreate);
         return s.FirstFailure();
       },
       "(-2, 3)", "NONE/x.ppp", 3},
      {"FOLDER",
       [](const std::string& n) {
         CheckedStream s(ShortString(n), platform::kOpenReadShared);
         return s.FirstFailure();
       },
       "(-2, 5)", "Folder", 5},
      {"DATA.PKT",
       [](const std::string& n) {
         CheckedStream s(ShortString(n), platform::kOpenRead);
         s.Seek(2999);
         s.ReadByte();
         EXPECT_EQ(s.ReadByte(), 0);
         return s.FirstFailure();
       },
       "(-3, 0)", "Data.Pkt", 0},
      {"DATA.PKT",
       [](const std::string& n) {
         CheckedStream s(ShortString(n), platform::kOpenRead);
         char block[3001];
         s.Read(block, sizeof block);
         EXPECT_EQ(block[3000], 0);
         return s.FirstFailure();
       },
       "(-3, 0)", "Data.Pkt", 0},
      {"DATA.PKT",
       [](const std::string& n) {
         CheckedStream s(ShortString(n), platform::kOpenRead);
         s.WriteByte(1);
         EXPECT_FALSE(s.Close());
         return s.FirstFailure();
       },
       "(-1, 9)", "Data.Pkt", 9},
  };
  for (const auto& c : cases) {
    const Failure failure = c.action(Name(c.file));
    EXPECT_EQ(failure.Message,
              std::string("Ошибка работы с \""_cp866) + (tmp_ / c.shown) + "\" " + c.message)
        << c.file;
    EXPECT_EQ(failure.Path, Name(c.file)) << c.file;
    EXPECT_EQ(failure.DosError, c.dos_error) << c.file;
  }
}

// After the first failure nothing more is read or written, and the first
// failure is the one kept.
TEST_F(CheckedStreamTest, AFailedStreamReadsNothingAndWritesNothing) {
  CheckedStream s(ShortString(Name("DATA.PKT")), platform::kOpenReadWrite);
  s.Seek(3000);
  EXPECT_EQ(s.ReadByte(), 0);
  EXPECT_EQ(s.ErrorCode(), -3);
  EXPECT_TRUE(s.Buffered().empty());
  s.Seek(0);
  EXPECT_EQ(s.ReadByte(), 0);
  s.Write("XYZ", 3);
  EXPECT_FALSE(s.Close());
  EXPECT_EQ(s.ErrorCode(), -3);
  EXPECT_EQ(ReadBytes(tmp_ / "Data.Pkt"), Pattern(3000));
}

TEST_F(CheckedStreamTest, FullDiskIsAShortWrite) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  CheckedStream s("/dev/full", platform::kOpenReadWrite);
  s.Write("abc", 3);
  EXPECT_FALSE(s.Close());
  EXPECT_EQ(s.ErrorText(), "Ошибка работы с \"/dev/full\" (-4, 0)"_cp866);
}

TEST_F(CheckedStreamTest, AFullDiskMetByWholeBlocksIsAShortWrite) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  CheckedStream s("/dev/full", platform::kOpenReadWrite);
  const std::string block(4000, 'b');
  for (int i = 0; i < 1000; ++i) s.Write(block.data(), block.size());
  EXPECT_TRUE(s.Failed());
  EXPECT_FALSE(s.Close());
  EXPECT_EQ(s.ErrorText(), "Ошибка работы с \"/dev/full\" (-4, 0)"_cp866);
}

TEST_F(CheckedStreamTest, TheSecondOfTwoStreamsIsNamed) {
  std::string first = Name("DATA.PKT");
  std::string second = Name("OTHER.PKT");
  CheckedStream a(ShortString(first), platform::kOpenRead);
  a.Close();
  EXPECT_EQ(CurrentStreamName(), first);
  CheckedStream b(ShortString(second), platform::kOpenRead);
  EXPECT_EQ(b.ErrorText(),
            std::string("Ошибка работы с \""_cp866) + (tmp_ / "other.pkt") + "\" (-2, 2)");
}

TEST_F(CheckedStreamTest, ByteByByteRoundTrip) {
  const std::string data = Pattern(5000);
  {
    CheckedStream out(ShortString(Name("NEW.PPP")), platform::kOpenCreate);
    EXPECT_EQ(out.FileName(), Name("NEW.PPP"));
    EXPECT_EQ(out.Mode(), platform::kOpenCreate);
    for (char c : data) out.WriteByte(static_cast<std::uint8_t>(c));
    EXPECT_EQ(out.Position(), 5000u);
  }  // the destructor writes out
  EXPECT_EQ(ReadBytes(tmp_ / "new.ppp"), data);
  CheckedStream in(ShortString(Name("new.PPP")), platform::kOpenRead);
  std::string back;
  for (std::size_t i = 0; i < data.size(); ++i) back += static_cast<char>(in.ReadByte());
  EXPECT_EQ(back, data);
  EXPECT_EQ(in.Position(), 5000u);
  in.Close();
  EXPECT_FALSE(in.IsOpen());
}

TEST_F(CheckedStreamTest, BlocksAcrossTheBuffer) {
  CheckedStream s(ShortString(Name("DATA.PKT")), platform::kOpenRead);
  s.ReadByte();
  std::string block(2500, '\0');
  s.Read(block.data(), block.size());
  EXPECT_EQ(block, Pattern(3000).substr(1, 2500));
  EXPECT_EQ(s.Position(), 2501u);
}

TEST_F(CheckedStreamTest, SeekingBackALineStaysInTheBuffer) {
  const std::string data = Pattern(3000);
  CheckedStream s(ShortString(Name("DATA.PKT")), platform::kOpenRead);
  // Just past a refill: the tail of the previous window is still there.
  for (int i = 0; i < 1030; ++i) s.ReadByte();
  Scribble(tmp_ / "Data.Pkt", 0, std::string(3000, 'z'));
  s.Seek(1030 - 80);
  std::string again;
  for (int i = 0; i < 80; ++i) again += static_cast<char>(s.ReadByte());
  EXPECT_EQ(again, data.substr(950, 80));
}

TEST_F(CheckedStreamTest, ReadAndWriteMixed) {
  std::string expected = Pattern(3000);
  {
    CheckedStream s(ShortString(Name("DATA.PKT")), platform::kOpenReadWrite);
    s.Seek(10);
    s.Write("HEAD", 4);
    s.Seek(2000);
    EXPECT_EQ(s.ReadByte(), static_cast<std::uint8_t>(expected[2000]));
    s.WriteByte('w');  // at 2001
    s.Seek(4);
    EXPECT_EQ(s.ReadByte(), static_cast<std::uint8_t>(expected[4]));
    s.Seek(3000);
    s.Write("end", 3);
    s.Seek(3005);  // past the end: the gap reads as zeros
    s.WriteByte('!');
    s.Seek(2999);
    EXPECT_EQ(s.ReadByte(), static_cast<std::uint8_t>(expected[2999]));
    EXPECT_EQ(s.ReadByte(), 'e');
  }
  expected.replace(10, 4, "HEAD");
  expected[2001] = 'w';
  expected += std::string("end\0\0!", 6);
  EXPECT_EQ(ReadBytes(tmp_ / "Data.Pkt"), expected);
}

// Bytes made in place land where Write would put them, wherever the
// buffer's window stands, and only as many as are committed.
TEST_F(CheckedStreamTest, ReservedBytesLandLikeWrites) {
  const struct {
    std::uint32_t at;
    std::size_t reserve;
    std::size_t commit;
  } cases[] = {
      {100, 50, 30},      // inside the window just read
      {1000, 100, 100},   // runs past the window's end
      {1020, 1024, 700},  // a whole buffer's room
      {3000, 200, 5},     // at the end of the file
  };
  std::string expected = Pattern(3000);
  {
    CheckedStream s(ShortString(Name("DATA.PKT")), platform::kOpenReadWrite);
    char fill = 'a';
    for (const auto& c : cases) {
      s.Seek(c.at);
      if (c.at < 3000) {
        s.ReadByte();
        s.Seek(c.at);
      }
      std::uint8_t* room = s.ReserveWrite(c.reserve);
      std::memset(room, fill, c.reserve);
      s.CommitWrite(c.commit);
      EXPECT_EQ(s.Position(), c.at + c.commit);
      std::size_t replaced = std::min(c.commit, expected.size() - c.at);
      expected.replace(c.at, replaced, std::string(c.commit, fill));
      ++fill;
    }
  }
  EXPECT_EQ(ReadBytes(tmp_ / "Data.Pkt"), expected);
}

// Any mix of moves, reads and the three ways of writing leaves the file as a
// plain byte array would: the lengths reach past the buffer and the blocks
// beneath it, so that windows in the buffer and in the block meet.
TEST_F(CheckedStreamTest, MixedCallsMatchAByteArray) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    auto below = [&random](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    std::string model = Pattern(3000);
    {
      CheckedStream s(ShortString(Name("DATA.PKT")), platform::kOpenReadWrite);
      std::size_t at = 0;
      for (int step = 0; step < 3000; ++step) {
        const std::size_t kind = below(10);
        const std::size_t n = below(4) == 0 ? below(CheckedStream::kBufferSize + 1) : below(40);
        const char fill = static_cast<char>('a' + below(26));
        if (kind == 0) {
          // Mostly near the end, where a writer goes on; now and then anywhere.
          at = below(3) == 0 ? below(model.size() + 1)
                             : model.size() - below(std::min<std::size_t>(model.size(), 2000) + 1);
          s.Seek(static_cast<std::uint32_t>(at));
          continue;
        }
        if (kind == 1 && at + n <= model.size()) {
          std::string got(n, '\0');
          s.Read(got.data(), n);
          ASSERT_EQ(got, model.substr(at, n)) << seed << " " << step;
          at += n;
          continue;
        }
        if (kind == 2 && at < model.size()) {
          ASSERT_EQ(s.ReadByte(), static_cast<std::uint8_t>(model[at])) << seed << " " << step;
          ++at;
          continue;
        }
        std::string bytes(n, fill);
        if (kind <= 4) {
          for (char c : bytes) s.WriteByte(static_cast<std::uint8_t>(c));
        } else if (kind <= 6) {
          s.Write(bytes.data(), n);
        } else {
          std::uint8_t* room = s.ReserveWrite(std::min(n + below(8), CheckedStream::kBufferSize));
          std::memcpy(room, bytes.data(), n);
          s.CommitWrite(n);
        }
        if (model.size() < at + n) model.resize(at + n);
        model.replace(at, n, bytes);
        at += n;
        ASSERT_EQ(s.Position(), at) << seed << " " << step;
      }
      // Long runs of small reservations, as a packet's body is written.
      for (int k = 0; k < 40000; ++k) {
        const std::size_t n = 20 + k % 60;
        std::uint8_t* room = s.ReserveWrite(n);
        std::memset(room, 'A' + k % 26, n);
        s.CommitWrite(n);
        if (model.size() < at + n) model.resize(at + n);
        model.replace(at, n, std::string(n, static_cast<char>('A' + k % 26)));
        at += n;
      }
      s.Seek(7);
      s.Write("HEAD", 4);
      model.replace(7, 4, "HEAD");
      ASSERT_TRUE(s.Close()) << seed;
    }
    ASSERT_EQ(ReadBytes(tmp_ / "Data.Pkt"), model) << seed;
    WriteBytes(tmp_ / "Data.Pkt", Pattern(3000));
  }
}

TEST_F(CheckedStreamTest, HeaderRewrittenAfterTheBody) {
  {
    CheckedStream s(ShortString(Name("OUT.PPP")), platform::kOpenCreate);
    s.Write(std::string(58, '\0').data(), 58);
    std::string body = Pattern(4000);
    for (char c : body) s.WriteByte(static_cast<std::uint8_t>(c));
    s.Seek(0);
    s.Write("HDR", 3);
    s.Close();
  }
  std::string got = ReadBytes(tmp_ / "out.ppp");
  EXPECT_EQ(got.size(), 4058u);
  EXPECT_EQ(got.substr(0, 4), std::string("HDR\0", 4));
  EXPECT_EQ(got.substr(58), Pattern(4000));
}

TEST_F(CheckedStreamTest, LargeFileWithJumpsBackAndForth) {
  const std::string data = Pattern(300000);
  std::string expected = data;
  {
    CheckedStream s(ShortString(Name("BIG.PKT")), platform::kOpenCreate);
    for (char c : data) s.WriteByte(static_cast<std::uint8_t>(c));
    s.Seek(70000);
    char got[10];
    s.Read(got, sizeof got);
    EXPECT_EQ(std::string(got, 10), data.substr(70000, 10));
    s.Seek(100);
    s.Write("XY", 2);
    s.Seek(99);
    s.Read(got, 4);
    EXPECT_EQ(std::string(got, 4), data.substr(99, 1) + "XY" + data.substr(102, 1));
    s.Seek(299999);
    s.WriteByte('!');
    s.Seek(65535);  // across the end of a block of the system's reads
    s.Read(got, 3);
    EXPECT_EQ(std::string(got, 3), data.substr(65535, 3));
  }
  expected.replace(100, 2, "XY");
  expected[299999] = '!';
  EXPECT_EQ(ReadBytes(tmp_ / "big.pkt"), expected);
  CheckedStream in(ShortString(Name("BIG.PKT")), platform::kOpenRead);
  for (std::uint32_t at : {200000u, 5u, 131071u, 299990u, 0u}) {
    in.Seek(at);
    std::string got(10, '\0');
    in.Read(got.data(), got.size());
    EXPECT_EQ(got, expected.substr(at, 10)) << at;
  }
}

TEST_F(CheckedStreamTest, ManyBlocksWrittenThenTheHeaderRewritten) {
  // Several megabytes go out while the next blocks fill; the rewrite at the
  // front and the read after it must see every byte in place.
  const std::string data = Pattern(3 * 1000 * 1000 + 7);
  {
    CheckedStream s(ShortString(Name("MANY.PKT")), platform::kOpenCreate);
    std::size_t at = 0;
    for (std::size_t piece = 1; at < data.size(); piece = piece % 900 + 37) {
      std::size_t n = std::min(piece, data.size() - at);
      if (piece % 2 == 0) {
        s.Write(data.data() + at, n);
      } else {
        std::uint8_t* room = s.ReserveWrite(std::min<std::size_t>(n, CheckedStream::kBufferSize));
        n = std::min<std::size_t>(n, CheckedStream::kBufferSize);
        std::memcpy(room, data.data() + at, n);
        s.CommitWrite(n);
      }
      at += n;
    }
    s.Seek(0);
    s.Write("HEAD", 4);
    s.Seek(2999990);
    char got[10];
    s.Read(got, sizeof got);
    EXPECT_EQ(std::string(got, 10), data.substr(2999990, 10));
  }
  std::string expected = data;
  expected.replace(0, 4, "HEAD");
  EXPECT_EQ(ReadBytes(tmp_ / "many.pkt"), expected);
}

// Room reserved ahead changes no byte, and what the file did not use of it
// is given back at close (a file system without reservations passes too).
TEST_F(CheckedStreamTest, ReservedRoomLeavesTheBytesAndOnlyTheirBlocks) {
  constexpr std::uint64_t kMb = 1024 * 1024;
  const struct {
    const char* Name;
    std::size_t Written;
    std::uint64_t Reserved;
  } cases[] = {
      {"less written than reserved", 300000, 8 * kMb},
      {"more written than reserved", 700000, 100000},
      {"nothing written", 0, 8 * kMb},
  };
  for (const auto& c : cases) {
    const std::string data = Pattern(c.Written);
    {
      CheckedStream s(ShortString(Name("ROOM.PKT")), platform::kOpenCreate);
      s.ReserveRoom(c.Reserved);
      s.Write(data.data(), data.size());
      EXPECT_TRUE(s.Close()) << c.Name;
    }
    struct stat st;
    ASSERT_EQ(stat((tmp_ / "room.pkt").c_str(), &st), 0) << c.Name;
    EXPECT_EQ(ReadBytes(tmp_ / "room.pkt"), data) << c.Name;
    // A block or two of slack for the file system's own rounding.
    EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512, c.Written + 64 * 1024) << c.Name;
  }
}

TEST_F(CheckedStreamTest, EmptyFileEndsAtOnce) {
  WriteBytes(tmp_ / "empty", "");
  CheckedStream s(ShortString(Name("EMPTY")), platform::kOpenRead);
  EXPECT_EQ(s.ReadByte(), 0);
  EXPECT_EQ(s.ErrorCode(), -3);
}

}  // namespace
}  // namespace common
