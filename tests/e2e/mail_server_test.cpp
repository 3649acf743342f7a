// The round trip through a real mail server: zelta OUT hands the mail
// through rmail-sendmail to dma, which delivers it into the system's mailbox
// folder; zelta IN reads that mailbox (MAILBOXES) into a packet that
// crashmail tosses. Needs root (a scratch local user, /var/mail), dma and
// crashmail; every recipient is rewritten to the local user, so nothing
// leaves the machine. The other way in, a UUCP job that uuxqt runs through
// the gateway's rmail into dma, needs Taylor UUCP. One test runs the gateway
// as the packaged unit does, as the user ftn (made when missing).
#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/packet_bytes.h"

namespace {

const char kSendmail[] = "/usr/sbin/sendmail";
const char kMailFolder[] = "/var/mail";

bool Have(const std::string& program) {
  return e2e::Run({"/bin/sh", "-c", "command -v " + program}, "/").ExitCode == 0;
}

// Waits for dma, which may hand a message on after sendmail returned.
std::string WaitForMailbox(const std::string& mailbox, const std::string& text) {
  for (int i = 0; i < 300; ++i) {
    if (e2e::Exists(mailbox)) {
      const std::string bytes = e2e::ReadFile(mailbox);
      if (bytes.find(text) != std::string::npos) return bytes;
    }
    usleep(100 * 1000);
  }
  return e2e::Exists(mailbox) ? e2e::ReadFile(mailbox) : "";
}

std::string Missing() {
  if (geteuid() != 0) return "needs root: it adds a local user and delivers to /var/mail";
  if (!Have("dma") || !e2e::Exists(kSendmail)) return "needs dma as the system's sendmail";
  if (!Have("crashmail")) return "needs crashmail";
  if (!Have("python3")) return "needs python3 for the sample packet";
  return "";
}

// True when something takes connections on 127.0.0.1:25.
bool SmtpdListens() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(25);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool listens = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return listens;
}

// A local user made for the test and removed with its mailboxes after it.
class LocalUser {
 public:
  explicit LocalUser(const std::string& tag = "")
      : name_("zeltat" + tag + std::to_string(getpid())) {
    Forget();
    made_ = e2e::Run({"useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", name_}, "/")
                .ExitCode == 0;
  }
  ~LocalUser() {
    Forget();
    if (made_) e2e::Run({"userdel", name_}, "/");
  }
  const std::string& Name() const { return name_; }
  bool Made() const { return made_; }
  std::string Mailbox() const { return std::string(kMailFolder) + "/" + name_; }

 private:
  void Forget() const {
    for (const char* suffix : {"", ".bak", ".BAK", ".lock"})
      std::filesystem::remove(Mailbox() + suffix);
  }
  std::string name_;
  bool made_ = false;
};

// The packaged unit's user ftn (group ftn); made for the test when missing
// and then removed with its group.
class ServiceUser {
 public:
  ServiceUser() {
    made_group_ = getgrnam("ftn") == nullptr;
    if (getpwnam("ftn") == nullptr)
      made_ = e2e::Run({"useradd", "--system", "--user-group", "--home-dir", "/var/lib/zelta",
                        "--no-create-home", "--shell", "/usr/sbin/nologin", "ftn"},
                       "/")
                  .ExitCode == 0;
  }
  ~ServiceUser() {
    if (made_) e2e::Run({"userdel", "ftn"}, "/");
    if (made_group_ && getgrnam("ftn") != nullptr) e2e::Run({"groupdel", "ftn"}, "/");
  }
  bool Ready() const { return getpwnam("ftn") != nullptr && getgrnam("ftn") != nullptr; }

 private:
  bool made_ = false;
  bool made_group_ = false;
};

// argv as the unit runs it: user ftn, group ftn, the supplementary group
// mail, umask 0002.
std::vector<std::string> AsTheUnit(const std::vector<std::string>& argv) {
  std::vector<std::string> wrapped = {"setpriv",
                                      "--reuid=ftn",
                                      "--regid=ftn",
                                      "--groups=mail",
                                      "/bin/sh",
                                      "-c",
                                      "umask 0002; exec \"$0\" \"$@\""};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

// "OWNER:GROUP MODE" of a file, as stat -c "%U:%G %a" shows it.
std::string OwnerAndMode(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing";
  const passwd* owner = getpwuid(st.st_uid);
  const group* group = getgrgid(st.st_gid);
  char mode[8];
  snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
  return std::string(owner != nullptr ? owner->pw_name : "?") + ":" +
         (group != nullptr ? group->gr_name : "?") + " " + mode;
}

// Stands in front of the system's sendmail: keeps the options, records the
// recipients and puts the local user in their place.
void WriteRedirectingSendmail(const e2e::TempFolder& root, const std::string& user) {
  e2e::WriteFile(root / "sendmail",
                 "#!/bin/sh\n"
                 "options=\n"
                 "while [ $# -gt 0 ] && [ \"$1\" != -- ]; do options=\"$options $1\"; shift; done\n"
                 "shift\n"
                 "printf '%s\\n' \"$@\" >> \"" +
                     (root / "recipients") +
                     "\"\n"
                     "exec " +
                     kSendmail + " $options -- " + user + "\n");
  std::filesystem::permissions(root / "sendmail", std::filesystem::perms::owner_all);
}

std::string AreaText(const e2e::TempFolder& root, const std::string& area) {
  return e2e::StoredMessagesText(root.Path(), area);
}

TEST(MailServer, RoundTripThroughDmaIntoTheSystemsMailboxAndTheTosser) {
  const std::string missing = Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  LocalUser user;
  ASSERT_TRUE(user.Made()) << "useradd " << user.Name() << " failed";
  e2e::TempFolder root;
  // The sample point 2:5020/1234.1 runs crashmail; its gate is 2:5020/1234.0.
  e2e::MakeCrashmailPoint(root.Path(), {"Ivan Petrov", "2:5020/1234.1", "2:5020/1234.0", "TALK"});
  for (const char* d : {"out", "run"}) std::filesystem::create_directories(root / d);
  WriteRedirectingSendmail(root, user.Name());
  e2e::WriteFile(
      root / "ZELTA.CFG",
      e2e::GateConfigHead("2:5020/1234.0", std::string(ADAPTERS_DIR) +
                                               "/rmail-sendmail -D --domain gate.example.org") +
          "MAILBOXES " + kMailFolder +
          "\n"
          "USER " +
          user.Name() + " 2:5020/1234.1 Ivan_Petrov " + (root / "inbound") + " " + (root / "out") +
          "\n"
          "AREA fido.talk TALK\nAREA FROMSERVER SRV.MAIL\n"
          "AREA NEWSSERVER SRV.NEWS\nAREA BADMAIL BAD\n");
  ASSERT_EQ(e2e::Run({"python3", std::string(SOURCE_DIR) + "/sample/make_outbound.py",
                      root / "out/5f3a0000.pkt"},
                     root.Path())
                .ExitCode,
            0);
  const std::map<std::string, std::string> env = {
      {"ZELTA", root.Path()}, {"TEMP", root / "tmp"}, {"SENDMAIL", root / "sendmail"}};

  e2e::RunResult out = e2e::Run({ZELTA_BIN, "OUT"}, root / "run", env);
  ASSERT_EQ(out.ExitCode, 0) << out.Output;
  EXPECT_NE(out.Output.find("  " + user.Name() + ": ..\n"), std::string::npos) << out.Output;
  EXPECT_EQ(e2e::ReadFile(root / "recipients"), "ann@b.example.org\nnews@srv.example.org\n");
  const std::string mailbox = e2e::ReadFile(user.Mailbox());
  // The envelope sender is the user's address in the GATE domain: bounces come home.
  EXPECT_TRUE(mailbox.starts_with("From " + user.Name() + "@gate.example.org ")) << mailbox;
  EXPECT_NE(mailbox.find("\nNewsgroups: fido.talk"), std::string::npos) << mailbox;

  e2e::RunResult in = e2e::Run({ZELTA_BIN, "IN"}, root / "run", env);
  ASSERT_EQ(in.ExitCode, 0) << in.Output;
  EXPECT_NE(in.Output.find("  " + user.Name() + ": ..\n"), std::string::npos) << in.Output;
  EXPECT_EQ(e2e::ReadFile(user.Mailbox()), "") << "the imported mailbox is emptied in place";
  EXPECT_EQ(e2e::ReadFile(user.Mailbox() + ".bak"), mailbox);
  ASSERT_EQ(e2e::ListFolder(root / "inbound").size(), 1u);

  e2e::RunResult toss =
      e2e::Run({"crashmail", "SETTINGS", root / "crashmail.prefs", "TOSS"}, root.Path());
  EXPECT_EQ(toss.ExitCode, 0) << toss.Output;
  const std::string log = e2e::ReadFile(root / "crashmail.log");
  EXPECT_TRUE(e2e::ListFolder(root / "inbound").empty()) << log;
  // The sample's Russian netmail, in CP866, and its English echomail.
  EXPECT_NE(AreaText(root, "netmail").find("\x80\xAD\xEF, \xE5\xAE\xE0\xAE\xE8\xAE"),
            std::string::npos)
      << log;
  EXPECT_NE(AreaText(root, "talk").find("Greetings to the newsgroup from a FidoNet point."),
            std::string::npos)
      << log;
  EXPECT_EQ(AreaText(root, "bad"), "") << log;
}

// dma delivers with flock: a message it delivers while zelta IN reads the
// mailbox arrives once, in this run's packet or the next one's.
TEST(MailServer, ADmaDeliveryDuringAnImportArrivesOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: it adds a local user";
  if (!Have("dma") || !e2e::Exists(kSendmail)) GTEST_SKIP() << "needs dma as the system's sendmail";
  LocalUser user;
  ASSERT_TRUE(user.Made()) << "useradd " << user.Name() << " failed";
  e2e::TempFolder root;
  for (const char* d : {"out", "run", "inbound"}) std::filesystem::create_directories(root / d);
  e2e::WriteFile(root / "ZELTA.CFG",
                 e2e::GateConfigHead("2:5020/1234.0", "rmail") + "MAILBOXES " + kMailFolder +
                     "\nUSER " + user.Name() + " 2:5020/1234.1 Ivan_Petrov " + (root / "inbound") +
                     " " + (root / "out") +
                     "\nAREA FROMSERVER SRV.MAIL\nAREA NEWSSERVER SRV.NEWS\nAREA BADMAIL BAD\n");
  // Enough mail that the import is still reading when dma delivers.
  std::string mailbox;
  for (int i = 0; i < 200000; ++i)
    mailbox += "From a@b.org Tue Dec 22 09:00:00 2026\nFrom: a@b.org\nSubject: old " +
               std::to_string(i) + "\n\nx\n\n";
  e2e::WriteFile(user.Mailbox(), mailbox);
  e2e::WriteFile(root / "letter", "From: ann@b.example.org\nSubject: delivered meanwhile\n\nHi\n");
  const std::map<std::string, std::string> env = {{"ZELTA", root.Path()}, {"TEMP", root / "tmp"}};

  const int import = e2e::Start({ZELTA_BIN, "IN"}, root / "run", env);
  e2e::RunResult sent = e2e::Run({kSendmail, "--", user.Name()}, root.Path(), {}, root / "letter");
  EXPECT_EQ(sent.ExitCode, 0) << sent.Output;
  e2e::RunResult first = e2e::Wait(import, root / "run");
  EXPECT_EQ(first.ExitCode, 0) << first.Output.substr(0, 300);
  // dma may hand the message on after sendmail returned.
  auto count = [&] {
    std::size_t n = 0;
    for (const std::string& name : e2e::ListFolder(root / "inbound")) {
      const std::string bytes = e2e::ReadFile(root / ("inbound/" + name));
      for (std::size_t at = bytes.find("delivered meanwhile"); at != std::string::npos;
           at = bytes.find("delivered meanwhile", at + 1))
        ++n;
    }
    return n;
  };
  for (int i = 0; i < 300 && count() == 0 &&
                  e2e::ReadFile(user.Mailbox()).find("delivered meanwhile") == std::string::npos;
       ++i)
    usleep(100 * 1000);
  e2e::RunResult second = e2e::Run({ZELTA_BIN, "IN"}, root / "run", env);
  EXPECT_EQ(second.ExitCode, 0) << second.Output.substr(0, 300);
  EXPECT_EQ(count(), 1u);
  EXPECT_EQ(e2e::ReadFile(user.Mailbox()), "");
}

// uuxqt runs a queued "rmail RECIPIENT" job through the gateway's rmail, and
// dma delivers the message, without the UUCP "From " line, into the mailbox.
TEST(MailServer, AUucpJobRunByUuxqtLandsInTheMailbox) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: it adds a local user";
  if (!Have("dma") || !e2e::Exists(kSendmail)) GTEST_SKIP() << "needs dma as the system's sendmail";
  if (!Have("uux") || !Have("uuxqt")) GTEST_SKIP() << "needs Taylor UUCP (uux, uuxqt)";
  LocalUser user;
  ASSERT_TRUE(user.Made()) << "useradd " << user.Name() << " failed";
  e2e::TempFolder root;
  // A scratch UUCP of the local system "gate" alone: uux queues the job in
  // its spool, uuxqt runs it from there.
  std::string config = "nodename gate\n";
  for (const auto& [key, name] : std::map<std::string, std::string>{{"spool", "spool"},
                                                                    {"pubdir", "pub"},
                                                                    {"lockdir", "lock"},
                                                                    {"logfile", "Log"},
                                                                    {"statfile", "Stats"},
                                                                    {"debugfile", "Debug"},
                                                                    {"sysfile", "sys"},
                                                                    {"portfile", "port"},
                                                                    {"dialfile", "dial"}})
    config += key + " " + (root / name) + "\n";
  e2e::WriteFile(root / "config", config);
  for (const char* d : {"spool", "pub", "lock", "bin"})
    std::filesystem::create_directories(root / d);
  for (const char* f : {"port", "dial"}) e2e::WriteFile(root / f, "");
  // uuxqt finds a command by its last name. A copy of the adapter, so that
  // the uucp user reaches it wherever the sources are.
  e2e::WriteFile(root / "sys", "system gate\ncommands " + (root / "bin/rmail") + "\n");
  std::filesystem::copy_file(std::string(ADAPTERS_DIR) + "/uuxqt/rmail", root / "bin/rmail");
  std::filesystem::permissions(root / "bin/rmail", std::filesystem::perms(0755));
  ASSERT_EQ(e2e::Run({"chown", "-R", "uucp:uucp", root.Path()}, "/").ExitCode, 0);
  std::filesystem::permissions(root.Path(), std::filesystem::perms(0755));
  e2e::WriteFile(root / "letter",
                 "From ann@b.example.org Tue Dec 22 09:00:00 2026 remote from hub\n"
                 "From: ann@b.example.org\nSubject: by uucp\n\nHello over UUCP\n");

  e2e::RunResult queued =
      e2e::Run({"uux", "-I", root / "config", "-r", "-", "rmail (" + user.Name() + ")"},
               root.Path(), {}, root / "letter");
  ASSERT_EQ(queued.ExitCode, 0) << queued.Output;
  e2e::RunResult run = e2e::Run({"uuxqt", "-I", root / "config"}, root.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  const std::string mailbox = WaitForMailbox(user.Mailbox(), "Subject: by uucp");
  const std::string log = e2e::Exists(root / "Log") ? e2e::ReadFile(root / "Log") : "";
  EXPECT_TRUE(mailbox.starts_with("From ann@b.example.org ")) << mailbox << log;
  EXPECT_NE(mailbox.find("\nSubject: by uucp\n"), std::string::npos) << mailbox << log;
  EXPECT_TRUE(mailbox.ends_with("\n\nHello over UUCP\n\n") ||
              mailbox.ends_with("\n\nHello over UUCP\n"))
      << mailbox << log;
  EXPECT_EQ(mailbox.find("remote from hub"), std::string::npos) << mailbox;
  EXPECT_FALSE(e2e::Exists(root / "spool/.Failed")) << log;
}

// zelta OutIn as the packaged unit runs it, with dma. dma makes a new
// mailbox 0620 LOGIN:mail, which the group mail may not read; a mailbox the
// sysop made 0660 LOGIN:mail is kept so by dma and by the import.
TEST(MailServer, AsTheUnitsUserTheGatewayImportsTheMailboxesTheSysopMadeForDma) {
  const std::string missing = Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  if (!Have("setpriv")) GTEST_SKIP() << "needs setpriv";
  ServiceUser ftn;
  ASSERT_TRUE(ftn.Ready()) << "useradd ftn failed";
  LocalUser user;
  LocalUser unprepared("u");
  ASSERT_TRUE(user.Made()) << "useradd " << user.Name() << " failed";
  ASSERT_TRUE(unprepared.Made()) << "useradd " << unprepared.Name() << " failed";
  ASSERT_EQ(e2e::Run({"install", "-m", "0660", "-o", user.Name(), "-g", "mail", "/dev/null",
                      user.Mailbox()},
                     "/")
                .ExitCode,
            0);
  e2e::TempFolder root;
  for (const char* d : {"out", "run", "inbound", "tmp", "bin"})
    std::filesystem::create_directories(root / d);
  // Copies, so that ftn reaches the programs wherever the build is (a
  // checkout in a folder of mode 0700 among them).
  for (const char* program : {ZELTA_BIN, ADAPTERS_DIR "/rmail-sendmail"}) {
    const std::string copy = root / ("bin/" + std::filesystem::path(program).filename().string());
    std::filesystem::copy_file(program, copy);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
  }
  WriteRedirectingSendmail(root, user.Name());
  const std::string head =
      e2e::GateConfigHead("2:5020/1234.0",
                          root / "bin/rmail-sendmail -D --domain gate.example.org") +
      "MAILBOXES " + kMailFolder + "\n";
  const std::string areas =
      "AREA FROMSERVER SRV.MAIL\nAREA NEWSSERVER SRV.NEWS\nAREA BADMAIL BAD\n";
  e2e::WriteFile(root / "ZELTA.CFG", head + "USER " + user.Name() + " 2:5020/1234.1 Ivan_Petrov " +
                                         (root / "inbound") + " " + (root / "out") + "\n" + areas);
  const int kMessages = 4;
  e2e::WriteFile(root / "packet.py",
                 "import sys\nsys.path.insert(0, sys.argv[1])\nimport make_outbound as m\n"
                 "body = m.packet_header(m.IVAN, m.GATE)\n"
                 "for i in range(" +
                     std::to_string(kMessages) +
                     "):\n"
                     "    body += m.message(m.IVAN, m.GATE, '22 Dec 26  09:20:00', 'Ann', 'Ivan',\n"
                     "        'Note %d' % i, ['\\x01MSGID: 2:5020/1234.1 5f3a%04x' % i,\n"
                     "        'TO: ann@b.example.org', '', 'Message number %d of the unit.' % i])\n"
                     "open(sys.argv[2], 'wb').write(body + b'\\0\\0')\n");
  ASSERT_EQ(e2e::Run({"python3", root / "packet.py", std::string(SOURCE_DIR) + "/sample",
                      root / "out/5f3a0000.pkt"},
                     root.Path())
                .ExitCode,
            0);
  ASSERT_EQ(e2e::Run({"chown", "-R", "ftn:ftn", root.Path()}, "/").ExitCode, 0);
  std::map<std::string, std::string> env = {
      {"ZELTA", root.Path()}, {"TEMP", root / "tmp"}, {"SENDMAIL", root / "sendmail"}};
  // A thread-sanitizer build names its suppressions in the checkout, which
  // ftn may not reach either: the run takes a copy.
  if (const char* options = std::getenv("TSAN_OPTIONS")) {
    std::string tsan = options;
    const std::string key = "suppressions=";
    if (const std::size_t at = tsan.find(key); at != std::string::npos) {
      const std::size_t end = std::min(tsan.find(':', at), tsan.size());
      const std::string supp = tsan.substr(at + key.size(), end - at - key.size());
      std::filesystem::copy_file(supp, root / "bin/tsan.supp");
      std::filesystem::permissions(root / "bin/tsan.supp", std::filesystem::perms(0644));
      tsan.replace(at + key.size(), end - at - key.size(), root / "bin/tsan.supp");
    }
    env["TSAN_OPTIONS"] = tsan;
  }
  const auto text = [](int i) { return "Message number " + std::to_string(i) + " of the unit."; };
  // How often message i is in the packets of the in-folder.
  const auto in_packets = [&](int i) {
    std::size_t n = 0;
    for (const std::string& name : e2e::ListFolder(root / "inbound")) {
      const std::string bytes = e2e::ReadFile(root / ("inbound/" + name));
      for (std::size_t at = bytes.find(text(i)); at != std::string::npos;
           at = bytes.find(text(i), at + 1))
        ++n;
    }
    return n;
  };

  e2e::RunResult first = e2e::Run(AsTheUnit({root / "bin/zelta", "OutIn"}), root / "run", env);
  ASSERT_EQ(first.ExitCode, 0) << first.Output;
  EXPECT_NE(first.Output.find("  " + user.Name() + ": ...."), std::string::npos) << first.Output;
  EXPECT_TRUE(e2e::ListFolder(root / "out").empty()) << first.Output;
  // dma may hand a message on after sendmail returned; this run's import may
  // already have taken some.
  for (int i = 0; i < kMessages; ++i)
    for (int wait = 0; wait < 300 && in_packets(i) == 0 &&
                       e2e::ReadFile(user.Mailbox()).find(text(i)) == std::string::npos;
         ++wait)
      usleep(100 * 1000);
  e2e::RunResult second = e2e::Run(AsTheUnit({root / "bin/zelta", "OutIn"}), root / "run", env);
  ASSERT_EQ(second.ExitCode, 0) << second.Output;
  for (int i = 0; i < kMessages; ++i) EXPECT_EQ(in_packets(i), 1u) << text(i) << second.Output;
  EXPECT_EQ(e2e::ReadFile(user.Mailbox()), "");
  EXPECT_EQ(OwnerAndMode(user.Mailbox()), user.Name() + ":mail 660");
  // The backup is as private as the mailbox.
  EXPECT_TRUE(OwnerAndMode(user.Mailbox() + ".bak").ends_with(":mail 660"))
      << OwnerAndMode(user.Mailbox() + ".bak");
  const std::vector<std::string> packets = e2e::ListFolder(root / "inbound");
  ASSERT_FALSE(packets.empty());
  for (const std::string& name : packets)
    EXPECT_EQ(OwnerAndMode(root / ("inbound/" + name)), "ftn:ftn 664") << name;

  // A mailbox dma made itself: the run names it and loses nothing.
  e2e::WriteFile(root / "letter", "From: ann@b.example.org\nSubject: unprepared\n\nHi\n");
  ASSERT_EQ(e2e::Run({kSendmail, "-D", "--", unprepared.Name()}, root.Path(), {}, root / "letter")
                .ExitCode,
            0);
  const std::string delivered = WaitForMailbox(unprepared.Mailbox(), "Subject: unprepared");
  ASSERT_NE(delivered.find("Subject: unprepared"), std::string::npos);
  ASSERT_EQ(OwnerAndMode(unprepared.Mailbox()), unprepared.Name() + ":mail 620");
  e2e::MakeFolder(root / "inbound2");
  ASSERT_EQ(e2e::Run({"chown", "ftn:ftn", root / "inbound2"}, "/").ExitCode, 0);
  e2e::WriteFile(root / "ZELTA.CFG", head + "USER " + unprepared.Name() +
                                         " 2:5020/1234.1 Ivan_Petrov " + (root / "inbound2") + " " +
                                         (root / "out") + "\n" + areas);
  e2e::RunResult refused = e2e::Run(AsTheUnit({root / "bin/zelta", "OutIn"}), root / "run", env);
  EXPECT_EQ(refused.ExitCode, 1) << refused.Output;
  EXPECT_NE(refused.Output.find("Как открыть " + unprepared.Mailbox() + "? (Permission denied)"),
            std::string::npos)
      << refused.Output;
  EXPECT_EQ(e2e::ReadFile(unprepared.Mailbox()), delivered);
  EXPECT_EQ(OwnerAndMode(unprepared.Mailbox()), unprepared.Name() + ":mail 620");
  EXPECT_TRUE(e2e::ListFolder(root / "inbound2").empty());
}

// The SMTP hand-over to the machine's own smtpd on loopback, which delivers
// into the local user's mailbox for zelta IN. dma, the round trip's server,
// has no SMTP listener: the case runs where a server such as postfix or
// exim4 listens on 127.0.0.1:25.
TEST(MailServer, SmtpHandOverToTheLoopbackSmtpdReachesTheMailbox) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: it adds a local user and reads /var/mail";
  if (!SmtpdListens())
    GTEST_SKIP() << "no mail server listens on 127.0.0.1:25 (dma has no SMTP listener)";
  LocalUser user("s");
  ASSERT_TRUE(user.Made()) << "useradd " << user.Name() << " failed";
  e2e::TempFolder root;
  for (const char* d : {"out", "run", "inbound", "tmp"})
    std::filesystem::create_directories(root / d);
  e2e::WriteFile(root / "ZELTA.CFG",
                 e2e::GateConfigHead("2:5020/1234.0", "rmail") + "SMTP 127.0.0.1:25\nMAILBOXES " +
                     kMailFolder + "\nUSER " + user.Name() + " 2:5020/1234.1 Ivan_Petrov " +
                     (root / "inbound") + " " + (root / "out") +
                     "\nAREA FROMSERVER SRV.MAIL\nAREA NEWSSERVER SRV.NEWS\nAREA BADMAIL BAD\n");
  test_support::TestMessage message;
  message.Text = "TO: " + user.Name() + "@localhost\rThrough the local smtpd\r";
  e2e::WriteFile(root / "out/a.pkt",
                 test_support::PacketBytes({2, 5020, 1234, 1}, {2, 5020, 1234, 0}, {message}));
  const std::map<std::string, std::string> env = {{"ZELTA", root.Path()}, {"TEMP", root / "tmp"}};
  e2e::RunResult out = e2e::Run({ZELTA_BIN, "OUT"}, root / "run", env);
  ASSERT_EQ(out.ExitCode, 0) << out.Output;
  const std::string mailbox = WaitForMailbox(user.Mailbox(), "Through the local smtpd");
  EXPECT_NE(mailbox.find("Through the local smtpd"), std::string::npos) << mailbox;
  EXPECT_NE(mailbox.find(user.Name() + "@gate.example.org"), std::string::npos) << mailbox;
  e2e::RunResult in = e2e::Run({ZELTA_BIN, "IN"}, root / "run", env);
  EXPECT_EQ(in.ExitCode, 0) << in.Output;
  EXPECT_EQ(e2e::ListFolder(root / "inbound").size(), 1u);
}

}  // namespace
