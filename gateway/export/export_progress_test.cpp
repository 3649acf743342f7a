#include "gateway/export/export_progress.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using test_support::ReadBytes;
using test_support::TestFolder;
using test_support::WriteBytes;

platform::FileIdentity IdentityOf(const std::string& path) {
  platform::FileIdentity identity;
  int dos_error = 0;
  EXPECT_TRUE(platform::GetFileIdentity(path, &identity, &dos_error)) << path;
  return identity;
}

TEST(ExportProgress, RecordsReadBackAndCutOnesAreNone) {
  PacketProgress p;
  p.State = PacketState::kInHand;
  p.Identity = {1, 2, 3, -4, 5};
  p.Taken = 6;
  p.FirstFailure = 1800000000;
  p.Path = "/home/ivan/out/a.pkt";
  const std::string bytes = EncodeProgress(p);
  ASSERT_EQ(bytes.size(), kProgressFixedSize + p.Path.size());
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  PacketProgress back;
  EXPECT_EQ(DecodeProgress(data, bytes.size(), &back), bytes.size());
  EXPECT_EQ(EncodeProgress(back), bytes);
  std::string bad_magic = bytes;
  bad_magic[0] = 'Y';
  std::string bad_state = bytes;
  bad_state[kPgState] = 3;
  for (const std::string& cut : {bytes.substr(0, bytes.size() - 1),
                                 bytes.substr(0, kProgressFixedSize - 1), bad_magic, bad_state})
    EXPECT_EQ(DecodeProgress(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size(), &back),
              0u);
}

// What a later run finds: the packet in hand with its count and first
// failure, packets taken whole while they stay the same file, nothing for a
// packet rewritten meanwhile.
TEST(ExportProgress, ALaterRunGoesOnWhereTheLastStopped) {
  TestFolder dir;
  const std::string name = dir / "zelta.seq.out";
  const std::string a = dir / "a.pkt", b = dir / "b.pkt", c = dir / "c.pkt";
  WriteBytes(a, "a");
  WriteBytes(b, "bb");
  WriteBytes(c, "ccc");
  int dos_error = 0;
  {
    ExportProgress progress;
    ASSERT_TRUE(progress.Open(name, &dos_error));
    ASSERT_TRUE(progress.Begin(b, IdentityOf(b), &dos_error));
    ASSERT_TRUE(progress.Note(5, 0, &dos_error));
    ASSERT_TRUE(progress.KeptTakenWhole(&dos_error));
    ASSERT_TRUE(progress.Begin(c, IdentityOf(c), &dos_error));
    ASSERT_TRUE(progress.KeptTakenWhole(&dos_error));
    ASSERT_TRUE(progress.Begin(a, IdentityOf(a), &dos_error));
    ASSERT_TRUE(progress.Note(2, 1800000000, &dos_error));
  }
  WriteBytes(c, "cccc");  // the operator put a new packet in its place
  ExportProgress later;
  ASSERT_TRUE(later.Open(name, &dos_error));
  EXPECT_TRUE(later.TakenWhole(IdentityOf(b)));
  EXPECT_FALSE(later.TakenWhole(IdentityOf(c)));
  EXPECT_FALSE(later.TakenWhole(IdentityOf(a)));
  const PacketProgress& in_hand = later.Resume(a, IdentityOf(a));
  EXPECT_EQ(in_hand.Taken, 2u);
  EXPECT_EQ(in_hand.FirstFailure, 1800000000);
  EXPECT_EQ(later.Resume(c, IdentityOf(c)).Taken, 0u);
  ASSERT_TRUE(later.Begin(c, IdentityOf(c), &dos_error));
  ASSERT_TRUE(later.Removed(&dos_error));
  EXPECT_EQ(dos_error, 0);
  // c forgotten, a replaced by c and then removed: the record of b stays.
  const std::string bytes = ReadBytes(name);
  EXPECT_EQ(bytes.size(), 2 * kProgressFixedSize + c.size() + b.size());
  EXPECT_NE(bytes.find(b), std::string::npos);
}

TEST(ExportProgress, AFileThatCannotBeMadeIsAnError) {
  TestFolder dir;
  ExportProgress progress;
  int dos_error = 0;
  EXPECT_FALSE(progress.Open(dir / "none/zelta.seq.out", &dos_error));
  EXPECT_EQ(dos_error, platform::kDosPathNotFound);
}

}  // namespace
}  // namespace zelta
