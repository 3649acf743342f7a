#include "selector/request_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/calendar.h"
#include "common/checked_stream.h"
#include "common/cp866.h"
#include "common/files.h"
#include "common/little_endian.h"
#include "common/text.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/file_access.h"
#include "platform/file_io.h"
#include "selector/message_stream.h"
#include "selector/stored_message_format.h"

namespace vornik {
namespace {

using common::operator""_cp866;
using common::Failure;
using common::ShortString;
using std::string_view_literals::operator""sv;

// A number that tossers never send: 1.msg is the folder's high-water mark.
constexpr std::int32_t kFirstRequestNumber = 2;

void WriteLine(common::CheckedStream& stream, const ShortString& line) {
  stream.Write(line.data(), line.size());
  stream.WriteByte('\r');
}

bool HasMarks(const NewsGroup& group) {
  for (std::size_t i = 0; i < group.Articles.Count(); ++i)
    if (group.Articles.At(i).Marked) return true;
  return false;
}

// The text lines; returns the number of groups written.
int WriteText(common::CheckedStream& stream, const GroupTable& groups) {
  int written = 0;
  for (std::size_t g = 0; g < groups.Count(); ++g) {
    const NewsGroup& group = groups.At(g);
    if (!HasMarks(group)) continue;
    ++written;
    // The news robot's request words are four letters (GROU, ART, QUIT),
    // though its lists spell GROUP out.
    WriteLine(stream, "GROU "sv + group.Name);
    for (std::size_t a = 0; a < group.Articles.Count(); ++a) {
      const ArticleEntry& article = group.Articles.At(a);
      if (article.Marked) WriteLine(stream, "ART "sv + common::LongToText(article.Number));
    }
  }
  WriteLine(stream, "QUIT");
  stream.WriteByte(0);
  return written;
}

bool WriteHeaderFields(const ShortString& request, const UserName& user, Failure* failure) {
  common::CheckedStream stream(request, platform::kOpenReadWrite);
  stream.Seek(stored_message::kFromNameOffset);
  stream.Write(user.Bytes.data(), user.Bytes.size());
  // "Wed,  5 Jul 95 10:00:00": the day from character 6, the time from 16.
  ShortString today = common::TodayMessageDate();
  ShortString date = today.Copy(6, stored_message::kDayMonthYearSize) + "  "sv +
                     today.Copy(16, stored_message::kTimeSize);
  stream.Seek(stored_message::kDateOffset);
  stream.Write(date.data(), date.size());
  std::uint8_t attribute[2];
  common::PutWord(attribute, 0, stored_message::kAttrLocal);
  stream.Seek(stored_message::kAttributeOffset + 1);
  stream.WriteByte(attribute[1]);
  if (stream.Close()) return true;
  return common::Fail(failure, stream.FirstFailure());
}

// Messages already sent, and the received ones that the scan read lists
// from; a received message with no list (a bounce, the robot's complaint)
// stays to be read. A file shorter than the header (or unreadable) is no
// message, and is left alone.
bool IsProcessed(const ShortString& file_name, const ListFiles& lists) {
  MessageStream stream(file_name.view());
  std::uint8_t header[stored_message::kHeaderSize];
  stream.Read(header, sizeof header);
  if (stream.Failed()) return false;
  std::uint16_t attribute = common::GetWord(header, stored_message::kAttributeOffset);
  if ((attribute & stored_message::kAttrSent) != 0) return true;
  if ((attribute & stored_message::kAttrLocal) != 0) return false;
  return lists.count(file_name.str()) != 0;
}

bool DeleteProcessedMessages(const ShortString& folder, const ListFiles& lists, Failure* failure) {
  std::vector<std::string> noted;
  ShortString pattern = folder + "*.msg"sv;
  for (const platform::DirEntry& entry :
       platform::SearchDirectory(pattern.view(), platform::SearchKind::kOrdinaryFiles)) {
    ShortString name = folder + entry.Name;
    if (IsProcessed(name, lists)) noted.push_back(name.str());
  }
  std::sort(noted.begin(), noted.end());
  bool failed = false;
  int dos_error = 0;
  for (const std::string& name : noted)
    if (!platform::DeleteFile(name, &dos_error)) failed = true;
  if (!failed) return true;
  return common::Fail(failure,
                      Failure{std::string("Как удалить "_cp866) + common::ShownName(pattern) + "?",
                              pattern.str(), dos_error});
}

// Any entry counts as taken, a folder or a dangling link too: the rename
// never replaces one, and a failed rename after the deletions would leave
// the marks nowhere.
bool IsTaken(const ShortString& name) {
  int dos_error = 0;
  return platform::GetEntryKind(name.view(), false, &dos_error) != platform::EntryKind::kMissing;
}

ShortString FreeMessageName(const ShortString& folder) {
  std::int32_t n = kFirstRequestNumber;
  while (IsTaken(folder + common::LongToText(n) + ".MSG"sv)) ++n;
  return folder + common::LongToText(n) + ".MSG"sv;
}

// REQUEST, or when that name is held by anything but a regular file (a
// folder, a FIFO that would block the open, a link), REQUEST1, REQUEST2...
// An old regular REQUEST is what an earlier run left: it is overwritten.
ShortString RequestName(const ShortString& folder) {
  constexpr int kMaxTries = 1000;
  ShortString name = folder + "REQUEST"sv;
  for (int n = 1; n < kMaxTries; ++n) {
    int dos_error = 0;
    platform::EntryKind kind = platform::GetEntryKind(name.view(), false, &dos_error);
    if (kind == platform::EntryKind::kMissing || kind == platform::EntryKind::kRegular) break;
    name = folder + "REQUEST"sv + common::LongToText(n);
  }
  return name;
}

}  // namespace

ShortString RequestSummary(const MarkedTotals& totals) {
  static constexpr common::RussianForms kArticles = {"статья"_cp866, "статьи"_cp866,
                                                     "статей"_cp866};
  return common::LongToText(static_cast<std::int32_t>(totals.MarkedCount())) + " "sv +
         common::RussianPlural(totals.MarkedCount(), kArticles) + " ("sv +
         common::TrimBoth(totals.MarkedSizeText()) + ")... "sv;
}

bool WriteRequest(SelectorConfig& config, GroupTable& groups, const UserName& user,
                  const MarkedTotals& totals, const ListFiles& lists, Failure* failure) {
  ShortString request = RequestName(config.NewsFolder);
  int written = 0;
  {
    common::CheckedStream stream(request, platform::kOpenCreate);
    std::uint8_t zeros[stored_message::kHeaderSize] = {};
    stream.Write(zeros, sizeof zeros);
    written = WriteText(stream, groups);
    if (!stream.Close()) return common::Fail(failure, stream.FirstFailure());
  }
  if (!WriteHeaderFields(request, user, failure)) return false;
  groups.Clear();
  if (written == 0) {
    int dos_error = 0;
    platform::DeleteFile(request.view(), &dos_error);
    return common::Fail(failure, common::MessageFailure("ничего не выбрал"_cp866));
  }
  platform::ConsoleWrite(RequestSummary(totals).view());
  if (!DeleteProcessedMessages(config.NewsFolder, lists, failure)) return false;
  ShortString target = FreeMessageName(config.NewsFolder);
  int dos_error = 0;
  if (!platform::RenameFile(request.view(), target.view(), &dos_error))
    return common::Fail(
        failure, Failure{std::string("Как переименовать "_cp866) + common::ShownName(request) + "?",
                         request.str(), dos_error});
  platform::ConsoleWriteLine("OK");
  config.Release();
  return true;
}

}  // namespace vornik
