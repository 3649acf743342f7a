// For the import's tests: a gateway configuration and a mailbox imported
// into one packet, read back as another FidoNet program reads it.
#ifndef TESTS_SUPPORT_IMPORT_TESTING_H_
#define TESTS_SUPPORT_IMPORT_TESTING_H_

#include <gtest/gtest.h>

#include <string>

#include "common/short_string.h"
#include "gateway/gateway_config.h"
#include "gateway/import/import_mailbox.h"
#include "gateway/import/import_message.h"
#include "gateway/import/mailbox.h"
#include "gateway/packets/packet.h"
#include "tests/support/byte_files.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta::import_testing {

inline GatewayConfig TestConfig() {
  GatewayConfig config;
  config.GateAddress = {2, 5020, 1234, 0};
  config.GateName = "Zelta Gate";
  config.TimeZone = "+0300";
  config.Server = "news@srv.example.org";
  config.NewsSubject = "Lists";
  config.Users.push_back({"ivan", {2, 5020, 1234, 1}, "Ivan Petrov", "", ""});
  const char* areas[][2] = {{"fido.talk", "TALK"},      {"su.general", "GENERAL"},
                            {"FROMSERVER", "SRV.MAIL"}, {"NEWSSERVER", "SRV.NEWS"},
                            {"BADMAIL", "BAD"},         {"junk.group", "BAD"}};
  for (const auto& area : areas) config.Areas.push_back({area[0], area[1]});
  config.FromServerTag = "SRV.MAIL";
  config.NewsServerTag = "SRV.NEWS";
  config.BadMailTag = "BAD";
  return config;
}

struct Imported {
  std::string Console;
  test_support::ParsedPacket Packet;
};

// Imports every message of the mailbox into one packet, in a child process
// so that the console output can be seen: through ImportMailbox with this
// many workers, or (workers -1) one ImportMessage after another.
inline Imported ImportAll(const std::string& mailbox_bytes,
                          const GatewayConfig& config = TestConfig(), int workers = 0) {
  test_support::TestFolder dir;
  test_support::WriteBytes(dir / "box", mailbox_bytes);
  const UserEntry& user = config.Users[0];
  Imported result;
  result.Console =
      test_support::RunInChild([&] {
        Mailbox mailbox;
        mailbox.Open(common::ShortString(dir / "box"));
        Packet packet;
        packet.Create(common::ShortString(dir.Path() + "/"), config.GateAddress, user.Address);
        mailbox.SkipLine();
        ImportRun run(config);
        run.Workers = workers;
        PackedHead start;
        if (workers >= 0)
          ImportMailbox(mailbox, packet, user, run);
        else
          while (!mailbox.AtEnd()) ImportMessage(mailbox, packet, user, run, &start);
        packet.Close();
      }).Output;
  for (const std::string& name : test_support::ListNames(dir.Path()))
    if (name.ends_with(".pkt"))
      result.Packet = test_support::ParsePacket(test_support::ReadBytes(dir / name));
  EXPECT_TRUE(result.Packet.WellFormed);
  return result;
}

}  // namespace zelta::import_testing

#endif  // TESTS_SUPPORT_IMPORT_TESTING_H_
