// A gateway configuration for unit tests and fuzz targets, filled field by
// field rather than read from a file: a test names the parts it needs.
//
//   GatewayConfig config = GatewayConfigBuilder().Gate().NewsServer()
//                              .Area("fido.talk", "TALK").ServerAreas().Build();
#ifndef TESTS_SUPPORT_GATEWAY_CONFIG_BUILDER_H_
#define TESTS_SUPPORT_GATEWAY_CONFIG_BUILDER_H_

#include <string>
#include <string_view>

#include "common/fido_address.h"
#include "common/short_string.h"
#include "gateway/gateway_config.h"

namespace test_support {

inline constexpr common::FidoAddress kTestGate = {2, 5020, 1234, 0};
inline constexpr common::FidoAddress kTestUser = {2, 5020, 1234, 1};

class GatewayConfigBuilder {
 public:
  // The gate's point address and name.
  GatewayConfigBuilder& Gate(std::string_view name = "", common::FidoAddress at = kTestGate) {
    config_.GateAddress = at;
    config_.GateName = common::ShortString(name);
    return *this;
  }
  // TIMEZONE: the gate's offset from universal time.
  GatewayConfigBuilder& Zone(std::string_view time_zone = "+0300") {
    config_.TimeZone = common::ShortString(time_zone);
    return *this;
  }
  // The gate's mail domain and organization.
  GatewayConfigBuilder& Internet() {
    config_.Domain = "gate.example.org";
    config_.Organization = "Example Point";
    return *this;
  }
  // The news server's robot and the subject of its lists.
  GatewayConfigBuilder& NewsServer(std::string_view list_subject = "Lists") {
    config_.Server = "news@srv.example.org";
    config_.NewsSubject = common::ShortString(list_subject);
    return *this;
  }
  GatewayConfigBuilder& Area(std::string_view name, std::string_view tag) {
    config_.Areas.push_back({common::ShortString(name), common::ShortString(tag)});
    return *this;
  }
  // The areas FROMSERVER (SRV.MAIL), NEWSSERVER (SRV.NEWS) and, unless
  // told otherwise, BADMAIL (BAD), with the tags a loaded file would have.
  GatewayConfigBuilder& ServerAreas(bool with_bad_mail = true) {
    Area("FROMSERVER", "SRV.MAIL").Area("NEWSSERVER", "SRV.NEWS");
    config_.FromServerTag = "SRV.MAIL";
    config_.NewsServerTag = "SRV.NEWS";
    if (with_bad_mail) {
      Area("BADMAIL", "BAD");
      config_.BadMailTag = "BAD";
    }
    return *this;
  }
  // The user ivan at kTestUser; folders as host paths, empty for none.
  GatewayConfigBuilder& Ivan(std::string_view real_name = "Ivan", std::string_view in_folder = "",
                             std::string_view out_folder = "") {
    return User({"ivan", kTestUser, common::ShortString(real_name), common::ShortString(in_folder),
                 common::ShortString(out_folder)});
  }
  GatewayConfigBuilder& User(const zelta::UserEntry& user) {
    config_.Users.push_back(user);
    return *this;
  }
  // The serial file zelta.seq in the folder, and so the run's other state
  // files beside it.
  GatewayConfigBuilder& StateIn(const std::string& folder) {
    config_.SerialFile = common::ShortString(folder + "/zelta.seq");
    return *this;
  }
  GatewayConfigBuilder& Rmail(std::string_view path) {
    config_.RmailPath = common::ShortString(path);
    return *this;
  }
  GatewayConfigBuilder& Charset(std::string_view charset) {
    config_.Charset = common::ShortString(charset);
    return *this;
  }

  zelta::GatewayConfig Build() const { return config_; }

 private:
  zelta::GatewayConfig config_;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_GATEWAY_CONFIG_BUILDER_H_
