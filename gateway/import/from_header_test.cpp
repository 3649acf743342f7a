#include "gateway/import/from_header.h"

#include <gtest/gtest.h>

namespace zelta {
namespace {

struct FromCase {
  const char* Header;
  const char* Address;
  const char* DisplayName;
};

TEST(SplitFromHeader, TakesAddressAndDisplayNameApart) {
  const FromCase cases[] = {
      {"Ivan Petrov <ivan@example.org>", "ivan@example.org", "Ivan Petrov"},
      {"ivan@example.org (Ivan Petrov)", "ivan@example.org", "Ivan Petrov"},
      {"\"Ivan Petrov\" <ivan@example.org>", "ivan@example.org", "Ivan Petrov"},
      {"ivan@example.org (\"Ivan\" \"Petrov\")", "ivan@example.org", "Ivan \"Petrov\""},
      {"ivan@example.org", "ivan@example.org", "ivan@example.org"},
      {"<ivan@example.org>", "ivan@example.org", "ivan@example.org"},
      // The name ends two characters before the bracket, blank or not.
      {"Ivan<ivan@example.org>", "ivan@example.org", "Iva"},
      {"Ivan  <ivan@example.org>", "ivan@example.org", "Ivan "},
      {"ivan@example.org(Ivan)", "ivan@example.or", "Ivan"},
      // The first "<" opens the address.
      {"a<b> <ivan@example.org>", "b> <ivan@example.org", "b> <ivan@example.org"},
      // The angle brackets win over a parenthesis in the name.
      {"Ivan (Firm) <ivan@example.org>", "ivan@example.org", "Ivan (Firm)"},
      {"(Firm)<ivan@example.org>", "ivan@example.org", "(Firm"},
      // Without the final ">" the older rules hold.
      {"Ivan <ivan@example.org", "ivan@example.or", "Ivan"},
      {"ivan@example.org (Ivan", "ivan@example.org", "Iva"},
      {"", "", ""},
      {"(", "", ""},
      {"<", "", ""},
      {">", ">", ">"},
      {"()", "", ""},
      {"<>", "", ""},
      {"\"", "\"", ""},
  };
  for (const FromCase& c : cases) {
    Sender sender = SplitFromHeader(c.Header);
    EXPECT_EQ(sender.Address, c.Address) << c.Header;
    EXPECT_EQ(sender.DisplayName, c.DisplayName) << c.Header;
  }
}

}  // namespace
}  // namespace zelta
