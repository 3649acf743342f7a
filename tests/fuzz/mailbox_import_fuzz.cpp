// Imports any bytes as a mailbox into a packet, then reads the packet back:
// it must hold exactly the messages imported, framed as a tosser expects.
// Each input is imported twice: as it came, and with a CHARSET (the MIME path).
// A fatal error is an expected outcome; a crash, a hang, a sanitizer report
// or a malformed packet is not.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/gateway_config.h"
#include "gateway/import/import_mailbox.h"
#include "gateway/import/import_message.h"
#include "gateway/import/mailbox.h"
#include "gateway/packets/message_serial.h"
#include "gateway/packets/packet.h"
#include "gateway/packets/packet_message.h"
#include "platform/host_path.h"
#include "tests/support/gateway_config_builder.h"
#include "tests/support/packet_bytes.h"

namespace {

const std::string& WorkFolder() {
  static const std::string name = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mailbox_import_fuzz_XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }();
  return name;
}

zelta::GatewayConfig FuzzConfig(std::string_view charset) {
  return test_support::GatewayConfigBuilder()
      .Gate("Gate")
      .Zone()
      .NewsServer()
      .Ivan()
      .Area("fido.talk", "TALK")
      .ServerAreas()
      .Charset(charset)
      .Build();
}

bool WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

std::size_t Import(const std::string& mailbox_name, const zelta::GatewayConfig& config,
                   common::ShortString* packet_name) {
  zelta::Mailbox mailbox;
  if (!mailbox.Open(common::ShortString(mailbox_name))) return 0;
  zelta::Packet packet;
  packet.Create(common::ShortString(WorkFolder() + "/"), config.GateAddress,
                config.Users[0].Address);
  mailbox.SkipLine();
  zelta::ImportRun run(config);
  // With workers the mailbox is cut in a thread of its own, with and
  // without a CHARSET: the threaded paths are fuzzed too.
  run.Workers = 2;
  const std::size_t count = zelta::ImportMailbox(mailbox, packet, config.Users[0], run);
  *packet_name = common::ShortString(packet.FinalName());
  if (!packet.Close()) __builtin_trap();
  return count;
}

// Only the gate's own lines may be kludges: text from the mailbox never is.
bool OnlyGateKludges(const std::string& packet_name) {
  std::FILE* f = std::fopen(packet_name.c_str(), "rb");
  if (f == nullptr) return false;
  std::string bytes;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  static const std::string_view kGateKludges[] = {"\x01TOPT ",
                                                  "\x01MSGID: ",
                                                  "\x01REPLY: ",
                                                  "\x01TZUTC: ",
                                                  "\x01REPLYADDR ",
                                                  "\x01REPLYTO ",
                                                  "\x01RFC-From: ",
                                                  "\x01"
                                                  "CHRS: "};
  test_support::ParsedPacket packet = test_support::ParsePacket(bytes);
  if (!packet.WellFormed) return false;
  for (const auto& m : packet.Messages) {
    bool in_kludges = true;  // the gate's kludges come first, then the text
    for (const std::string& line : m.Lines) {
      if (line.starts_with("AREA:") || line.starts_with("FROM: ") || line.starts_with("REASON: "))
        continue;
      bool gate = false;
      for (std::string_view kludge : kGateKludges) gate = gate || line.starts_with(kludge);
      const bool other_kludge =
          line.starts_with('\x01') && !gate && !line.starts_with("\x01RFC-Organization: ") &&
          !line.starts_with("\x01Subject: ") && !line.starts_with("\x01Newsgroups: ");
      if (other_kludge || (!in_kludges && line.starts_with('\x01'))) return false;
      if (!line.starts_with('\x01')) in_kludges = false;
    }
  }
  return true;
}

std::size_t CountMessages(const common::ShortString& packet_name) {
  zelta::Packet packet;
  packet.Open(packet_name);
  std::size_t count = 0;
  while (std::optional<zelta::PacketMessage> message = zelta::PacketMessage::ReadNext(packet)) {
    ++count;
    do {
      message->ReadLine();
    } while (message->LastChar() != 0);
  }
  packet.Close();
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The progress points are of no interest and would flood the log.
  int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
  // Serials from a store, as in a run of the program: none waits for the clock.
  // Without a work folder the clock paces them.
  common::Failure ignored;
  if (!WorkFolder().empty())
    zelta::OpenSerialStore(common::ShortString(WorkFolder() + "/zelta.seq"), &ignored);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zelta::GatewayConfig configs[] = {FuzzConfig(""), FuzzConfig("UTF-8")};
  if (WorkFolder().empty()) return 0;
  const std::string mailbox_name = WorkFolder() + "/mailbox";
  if (!WriteInput(mailbox_name, data, size)) return 0;
  for (const zelta::GatewayConfig& config : configs) {
    common::ShortString packet_name;
    // Nothing in an import of a readable file may end the process (libFuzzer
    // reports an exit as a fault).
    std::size_t imported = Import(mailbox_name, config, &packet_name);
    // The packet reader stops at the end marker: a NUL leaked into the
    // text or a missing terminator would change the count or run past the end.
    if (CountMessages(packet_name) != imported) __builtin_trap();
    if (!OnlyGateKludges(platform::HostPath(packet_name.view()))) __builtin_trap();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(WorkFolder(), ignored))
      if (entry.path().filename() != "mailbox") std::filesystem::remove(entry.path(), ignored);
  }
  return 0;
}
