#include "gateway/export/mail_address.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gateway/mime/mail_address.h"

namespace zelta {
namespace {

TEST(ParseRecipients, AddressListForms) {
  struct Case {
    const char* text;
    std::vector<std::string> arguments;
    std::string to;
  };
  const Case cases[] = {
      {"a@b.org", {"a@b.org"}, "a@b.org"},
      {"Jane Doe <jane@example.org>", {"jane@example.org"}, "Jane Doe <jane@example.org>"},
      {"jane@example.org (Jane Doe)", {"jane@example.org"}, "jane@example.org (Jane Doe)"},
      {"a@x.org, b@y.org", {"a@x.org", "b@y.org"}, "a@x.org, b@y.org"},
      {"a@x.org,,b@y.org", {"a@x.org", "b@y.org"}, "a@x.org,,b@y.org"},
      {" a@b.org \t c@d.org ", {"a@b.org", "c@d.org"}, "a@b.org, c@d.org"},
      {"\"Petrov, Ivan\" <i@x.org>", {"i@x.org"}, "\"Petrov, Ivan\" <i@x.org>"},
      {"Team: a@x.org, b@y.org;, c@z.org",
       {"a@x.org", "b@y.org", "c@z.org"},
       "Team: a@x.org, b@y.org;, c@z.org"},
      {"\"a b\"@x.org", {"\"a b\"@x.org"}, "\"a b\"@x.org"},
      {"\x80\x81 <x@y.org>", {"x@y.org"}, "\x80\x81 <x@y.org>"},
      {"a@b.org\r\nBcc: c@d.org", {"a@b.org", "c@d.org"}, "a@b.org, c@d.org"},
      {"-t@x.org", {"-t@x.org"}, "-t@x.org"},
      // No address left: the words, as the mail program took them before.
      {"Gate", {"Gate"}, "Gate:;"},
      {"Ivan Petrov", {"Ivan", "Petrov"}, "Ivan Petrov:;"},
      {"Petrov, Ivan", {"Petrov,", "Ivan"}, "\"Petrov, Ivan\":;"},
      {"a@", {"a@"}, "\"a@\":;"},
      {"<>", {"<>"}, "\"<>\":;"},
      {"", {}, "undisclosed-recipients:;"},
      {"   ", {}, "undisclosed-recipients:;"},
  };
  for (const Case& c : cases) {
    Recipients r = ParseRecipients(c.text);
    EXPECT_EQ(r.Arguments, c.arguments) << c.text;
    EXPECT_EQ(r.ToValue, c.to) << c.text;
  }
}

void ExpectSameAsParser(const std::string& text) {
  const Recipients quick = ParseRecipients(text);
  const Recipients parsed = ParseRecipientsWithParser(text);
  EXPECT_EQ(quick.Arguments, parsed.Arguments) << text;
  EXPECT_EQ(quick.ToValue, parsed.ToValue) << text;
}

// Values in the forms of one mailbox, of the bytes those forms turn on and
// the line breaks and NULs a TO: line may hold: the shortcut and the parser
// give the same recipients.
TEST(ParseRecipients, ShortcutReadsAsTheParser) {
  const std::string alphabet = "aZ9.@ \"<>()\\,;:[]=?!#$%&'*+-/^_`{|}~\t\r\n\x7f\x80";
  std::mt19937 random(2027);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(1, 8);
  auto word = [&] {
    std::string text;
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    return text;
  };
  int taken = 0;
  for (int i = 0; i < 10000; ++i) {
    const std::string addr = word() + "@" + word();
    const std::string name = word();
    const std::string values[] = {
        addr,
        " " + addr + " ",
        name + " <" + addr + ">",
        "\"" + name + "\" <" + addr + ">",
        addr + " (" + name + ")",
        addr + std::string(1, '\0') + word(),
    };
    for (const std::string& value : values) {
      mime::MailboxAddress mailbox;
      if (mime::ParseSimpleMailbox(OneLine(value), &mailbox)) ++taken;
      ExpectSameAsParser(value);
    }
  }
  // Enough of the values take the shortcut to say something.
  EXPECT_GT(taken, 500);
}

TEST(DisplayPhrase, QuotedWhenNotAtomsAndBlanks) {
  struct Case {
    const char* name;
    std::string phrase;
  };
  const Case cases[] = {
      {"Ivan Petrov", "Ivan Petrov"},
      {"Petrov, Ivan", "\"Petrov, Ivan\""},
      {"J. Smith", "\"J. Smith\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"(x) <y> @z", "\"(x) <y> @z\""},
      {"two  blanks", "\"two  blanks\""},
      {" lead", "\" lead\""},
      {"\x8D\xA8\xAA", "\x8D\xA8\xAA"},
      {"A\nB", "A B"},
      {"tab\there", "\"tab\there\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayPhrase(c.name), c.phrase) << c.name;
}

}  // namespace
}  // namespace zelta
