// Exports any bytes as a user's packet through a mail program that takes
// everything. The first input byte chooses whether the gateway and the user
// get the addresses of the packet's own header (so its messages are read) or
// fixed ones (so mostly the selection runs), and its second bit turns on
// CHARSET and FILES (MIME mail, file attaches); the rest is the packet.
// Nothing in the export is fatal: a crash, a hang, a sanitizer report, a
// fatal error, a packet deleted without its whole export, a foreign packet
// put aside or a work file left behind are all faults.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/export/run_export.h"
#include "gateway/gateway_config.h"
#include "gateway/packets/message_serial.h"
#include "gateway/packets/packet.h"
#include "gateway/packets/packet_format.h"
#include "tests/support/gateway_config_builder.h"

namespace {

const common::FidoAddress kGate = {2, 5020, 1234, 0};
const common::FidoAddress kUser = {2, 5020, 1234, 1};

const std::string& WorkFolder() {
  static const std::string name = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "packet_export_fuzz_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    std::filesystem::create_directory(pattern + "/out");
    std::filesystem::create_directory(pattern + "/tmp");
    std::filesystem::create_directory(pattern + "/files");
    if (std::FILE* f = std::fopen((pattern + "/files/a.txt").c_str(), "wb")) std::fclose(f);
    return pattern;
  }();
  return name;
}

std::string PacketPath() { return WorkFolder() + "/out/in.pkt"; }

zelta::GatewayConfig FuzzConfig() {
  return test_support::GatewayConfigBuilder()
      .Gate("", kGate)
      .Zone()
      .Internet()
      .NewsServer("")
      .Rmail("/bin/true")
      .StateIn(WorkFolder())
      .Ivan("Ivan", "", WorkFolder() + "/out/")
      .Area("fido.talk", "TALK")
      .ServerAreas()
      .Build();
}

std::optional<zelta::PacketHeader> HeaderOf(const uint8_t* data, size_t size) {
  if (size < zelta::kPacketHeaderSize) return std::nullopt;
  zelta::PacketHeaderBytes bytes;
  std::copy(data, data + zelta::kPacketHeaderSize, bytes.begin());
  return zelta::DecodePacketHeader(bytes);
}

bool WriteInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(PacketPath().c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

bool Matches(const std::optional<zelta::PacketHeader>& header, const zelta::GatewayConfig& config) {
  return header && header->Destination() == config.GateAddress &&
         header->Origin() == config.Users[0].Address;
}

bool TempFolderEmpty() { return std::filesystem::is_empty(WorkFolder() + "/tmp"); }

void ClearTempFolder() {
  for (const auto& entry : std::filesystem::directory_iterator(WorkFolder() + "/tmp"))
    std::filesystem::remove(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The progress points and the mail program's output are of no interest.
  int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
  setenv("TEMP", (WorkFolder() + "/tmp").c_str(), 1);
  // Serials from a store, as in a run of the program: none waits for the clock.
  // Without a work folder the clock paces them.
  common::Failure ignored;
  if (!WorkFolder().empty())
    zelta::OpenSerialStore(common::ShortString(WorkFolder() + "/zelta.seq"), &ignored);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || WorkFolder().empty()) return 0;
  zelta::GatewayConfig config = FuzzConfig();
  const std::optional<zelta::PacketHeader> header = HeaderOf(data + 1, size - 1);
  if ((data[0] & 1) != 0 && header) {
    config.GateAddress = header->Destination();
    config.Users[0].Address = header->Origin();
  }
  if ((data[0] & 2) != 0) {
    config.Charset = "UTF-8";
    config.FilesFolder = common::ShortString(WorkFolder() + "/files/");
  }
  if (!WriteInput(data + 1, size - 1)) return 0;
  // Messages sent back for a file they may not send pile up there.
  std::filesystem::remove_all(WorkFolder() + "/zelta.seq.ret");
  ClearTempFolder();
  // Each input is a packet of its own, not the rest of the one before.
  std::filesystem::remove(config.ExportProgressFile());
  zelta::RunReport report;
  zelta::RunExport(config, report);
  const bool packet_left = std::filesystem::exists(PacketPath());
  // A packet without a whole header, or a matching one that does not read to
  // its end, is put aside as in.bad.
  const std::string bad = WorkFolder() + "/out/in.bad";
  const bool put_aside = std::filesystem::exists(bad);
  std::filesystem::remove(bad);
  // A mail program that takes everything leaves nothing for the operator
  // but a packet put aside, which the operator is to look at.
  if (report.ExitCode() != (put_aside ? zelta::kExitOperator : zelta::kExitDone)) __builtin_trap();
  if (put_aside && (packet_left || (header && !Matches(header, config)))) __builtin_trap();
  // Otherwise gone exactly when it matched.
  if (!put_aside && packet_left == Matches(header, config)) __builtin_trap();
  if (!TempFolderEmpty()) __builtin_trap();
  return 0;
}
