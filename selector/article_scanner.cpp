#include "selector/article_scanner.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/cp866.h"
#include "common/files.h"
#include "common/text.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "selector/stored_message_format.h"

namespace vornik {
namespace {

using common::operator""_cp866;
using common::ShortString;
using std::string_view_literals::operator""sv;

constexpr char kBlank = ' ';
constexpr int kNumberWidth = 6;
constexpr int kSizeStart = 8;

std::int32_t ArticleNumber(const ShortString& pending) {
  ShortString field = pending.Copy(1, kNumberWidth);
  // ParseLong forgives trailing blanks; a number here must fill its field.
  if (field.empty() || field.Back() == kBlank) return 0;
  std::int32_t value = 0;
  return common::ParseLong(field, &value) ? value : 0;
}

int SkipBlanks(const ShortString& text, int pos) {
  while (pos <= static_cast<int>(text.size()) && text.At(pos) == kBlank) ++pos;
  return pos;
}

int SkipWord(const ShortString& text, int pos) {
  while (pos <= static_cast<int>(text.size()) && text.At(pos) != kBlank) ++pos;
  return pos;
}

constexpr int kPastAnyEnd = 257;

// ReadMessageLine into a line kept by the caller (a fresh short string per
// line costs more than the rest of the scan).
void ReadLineInto(MessageStream& stream, ShortString& line) {
  line.Clear();
  if (!stream.Failed()) stream.AppendUntilCr(line);
}

// The bytes at 1-based positions from to to - 1, clamped to the text.
std::string_view Piece(const ShortString& text, int from, int to) {
  auto clamp = [&text](int pos) {
    return pos < 1 ? std::size_t{0} : std::min(static_cast<std::size_t>(pos - 1), text.size());
  };
  std::size_t begin = clamp(from);
  return text.view().substr(begin, std::max(clamp(to), begin) - begin);
}

// Cp437UpperText of the first four bytes is "RE: ".
bool IsReplyPrefix(std::string_view subject) {
  constexpr std::string_view kPrefix = "RE: ";
  if (subject.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i)
    if (common::Cp437UpperChar(static_cast<unsigned char>(subject[i])) != kPrefix[i]) return false;
  return true;
}

// The pieces of a pending text, as views into it.
struct PendingFields {
  std::string_view Author;
  std::string_view Subject;
  unsigned char ReplyFlag = kBlank;
};

PendingFields SplitArticle(const ShortString& pending) {
  PendingFields fields;
  int pos = SkipBlanks(pending, SkipWord(pending, kSizeStart));
  int author_end = SkipWord(pending, pos);
  fields.Author = Piece(pending, pos, author_end);
  fields.Subject = Piece(pending, SkipBlanks(pending, author_end), kPastAnyEnd);
  if (IsReplyPrefix(fields.Subject)) {
    fields.Subject.remove_prefix(4);
    fields.ReplyFlag = 'r';
  }
  return fields;
}

// Views into pending and the configuration's friends.
ArticleFields MakeFields(const SelectorConfig& config, const ShortString& pending,
                         const PendingFields& fields) {
  const FriendEntry* friend_entry =
      config.Friends.Find(common::Cp437UpperText(fields.Author).view());
  return ArticleFields{
      ArticleNumber(pending), friend_entry != nullptr ? friend_entry->Name.view() : " ",
      fields.ReplyFlag,       Piece(pending, kSizeStart, kSizeStart + ArticleEntry::kSizeTextMax),
      fields.Author,          fields.Subject};
}

void ReadGroupBlock(const SelectorConfig& config, MessageStream& stream, NewsGroup& group) {
  ShortString pending;
  ShortString line;
  // The line after GROUP belongs to the block even when it is empty.
  ReadLineInto(stream, line);
  do {
    if (line.At(1) == '-') {
      CompletePendingArticle(config, group, pending);
      pending.Assign(Piece(line, 6, kPastAnyEnd));
    } else if (line.At(1) == '>') {
      pending.Append(Piece(line, 4, kPastAnyEnd));
    }
    ReadLineInto(stream, line);
  } while (!line.empty());
  CompletePendingArticle(config, group, pending);
}

NewsGroup& FindOrAddGroup(GroupTable& groups, const ShortString& name) {
  if (NewsGroup* group = groups.Find(name.view())) return *group;
  NewsGroup group;
  group.Name = name;
  return groups.Insert(std::move(group));
}

// True when the message held a GROUP line.
bool ScanMessage(const SelectorConfig& config, const ShortString& file_name, GroupTable& groups,
                 UserName& user) {
  MessageStream stream(file_name.view());
  UserName to_name;
  stream.Seek(stored_message::kToNameOffset);
  stream.Read(to_name.Bytes.data(), to_name.Bytes.size());
  if (to_name.IsEmpty()) return false;
  user = to_name;
  stream.Seek(stored_message::kHeaderSize);
  ShortString line;
  bool list = false;
  for (;;) {
    ReadLineInto(stream, line);
    if (stream.Failed()) break;
    if (!line.StartsWith("GROUP")) continue;
    list = true;
    ReadGroupBlock(config, stream, FindOrAddGroup(groups, line.From(7)));
  }
  return list;
}

}  // namespace

ShortString ReadMessageLine(MessageStream& stream) {
  ShortString line;
  ReadLineInto(stream, line);
  return line;
}

ArticleEntry ParseArticle(const SelectorConfig& config, const ShortString& pending) {
  ArticleFields f = MakeFields(config, pending, SplitArticle(pending));
  return ArticleEntry(f.Number, f.FriendName, f.ReplyFlag, f.SizeText, f.Author, f.Subject);
}

void CompletePendingArticle(const SelectorConfig& config, NewsGroup& group,
                            const ShortString& pending) {
  if (pending.empty()) return;
  // Most list lines repeat a subject: look it up before making the entry.
  PendingFields fields = SplitArticle(pending);
  group.Articles.InsertWith(fields.Subject, [&] { return MakeFields(config, pending, fields); });
}

bool ScanArticleLists(const SelectorConfig& config, GroupTable& groups, UserName& user,
                      ListFiles* lists, common::Failure* failure) {
  ShortString pattern = config.NewsFolder + "*.msg"sv;
  platform::ConsoleWrite(common::ShownName(pattern) + "  ");
  platform::ConsoleFlush();
  groups.Clear();
  for (const platform::DirEntry& entry :
       platform::SearchDirectory(pattern.view(), platform::SearchKind::kOrdinaryFiles)) {
    if (entry.IsFolder) continue;
    ShortString name = config.NewsFolder + entry.Name;
    if (ScanMessage(config, name, groups, user) && lists != nullptr) lists->insert(name.str());
  }
  groups.RemoveIf([](const NewsGroup& group) { return group.Articles.Empty(); });
  if (!groups.Empty()) return true;
  return common::Fail(failure, common::MessageFailure("Нет списков статей"_cp866));
}

std::string_view UserName::Text() const {
  const auto* begin = Bytes.data();
  const auto* end = std::find(begin, begin + Bytes.size(), std::uint8_t{0});
  return std::string_view(reinterpret_cast<const char*>(begin),
                          static_cast<std::size_t>(end - begin));
}

}  // namespace vornik
