#include "gateway/export/mail_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
