// zelta OUT through SMTP: a scripted server of the tests' own on loopback
// (tests/support/smtp_test_server.py, Debian's aiosmtpd) takes, refuses or
// drops per recipient; each message arrives once, goes back to its sender
// or waits for the next run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/packet_bytes.h"

namespace {

using test_support::PacketBytes;
using test_support::TestMessage;

const common::FidoAddress kGate = {2, 5020, 1234, 0};
const common::FidoAddress kIvan = {2, 5020, 1234, 1};
const char kPython[] = "/usr/bin/python3";

bool HavePythonModule(const std::string& module) {
  return e2e::Exists(kPython) && e2e::Run({kPython, "-c", "import " + module}, "/").ExitCode == 0;
}

std::string NoServer() {
  if (!HavePythonModule("aiosmtpd")) return "needs aiosmtpd for /usr/bin/python3";
  return "";
}

// The test server in folder; stopped (and waited for) when it goes.
class SmtpServer {
 public:
  SmtpServer(const std::string& folder, const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {
        kPython, std::string(SOURCE_DIR) + "/tests/support/smtp_test_server.py", folder};
    argv.insert(argv.end(), options.begin(), options.end());
    folder_ = folder;
    pid_ = e2e::Start(argv, folder);
    for (int i = 0; i < 200 && !e2e::Exists(folder + "/port"); ++i) usleep(50 * 1000);
    if (e2e::Exists(folder + "/port")) port_ = e2e::ReadFile(folder + "/port");
  }
  ~SmtpServer() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  const std::string& Port() const { return port_; }
  std::string Log() const { return e2e::ReadFile(folder_ + "/.e2e-output"); }
  // The messages taken, in order: envelope lines, a blank line, the data.
  std::vector<std::string> Mail() const {
    std::vector<std::string> mail;
    if (!e2e::Exists(folder_ + "/mail")) return mail;
    for (const std::string& name : e2e::ListFolder(folder_ + "/mail"))
      if (!name.ends_with(".tmp")) mail.push_back(e2e::ReadFile(folder_ + "/mail/" + name));
    return mail;
  }
  int Sessions() const {
    const std::string path = folder_ + "/sessions";
    if (!e2e::Exists(path)) return 0;
    const std::string text = e2e::ReadFile(path);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

 private:
  std::string folder_;
  std::string port_;
  int pid_ = -1;
};

TestMessage Message(const std::string& text, std::uint16_t attribute = 0) {
  TestMessage m;
  m.Attribute = attribute;
  m.Text = text;
  return m;
}

// A netmail without a TO: line, to the to-name's words.
TestMessage ToName(const std::string& name, const std::string& text) {
  TestMessage m = Message(text);
  m.ToName = name;
  return m;
}

// A gate whose user ivan hands his messages over through SMTP.
struct SmtpGate {
  e2e::TempFolder dir;

  SmtpGate() {
    for (const char* folder : {"run", "tmp", "spool", "ivan_out", "in", "server"})
      e2e::MakeFolder(dir / folder);
  }
  void Configure(const std::string& smtp, const std::string& rmail = STAND_IN_RMAIL) {
    e2e::WriteFile(dir / "ZELTA.CFG", e2e::GateConfigHead("2:5020/1234.0", rmail) + smtp +
                                          "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") +
                                          " " + (dir / "ivan_out") +
                                          "\nAREA fido.talk TALK\nAREA FROMSERVER SRV.MAIL\n"
                                          "AREA NEWSSERVER SRV.NEWS\nAREA BADMAIL BAD\n");
  }
  void Packet(const std::vector<TestMessage>& messages) {
    e2e::WriteFile(dir / "ivan_out/a.pkt", PacketBytes(kIvan, kGate, messages));
  }
  e2e::RunResult Out() {
    return e2e::Run({ZELTA_BIN, "OUT"}, dir / "run", e2e::GateEnvironment(dir.Path()));
  }
  std::string Returns() const { return dir / "zelta.seq.ret"; }
  std::vector<std::string> ReturnTexts() const {
    std::vector<std::string> texts;
    if (!e2e::Exists(Returns())) return texts;
    for (const std::string& name : e2e::ListFolder(Returns()))
      texts.push_back(e2e::ReadFile(Returns() + "/" + name));
    return texts;
  }
};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// All taken messages joined, to count arrivals of a text.
std::string Joined(const std::vector<std::string>& mail) {
  std::string all;
  for (const std::string& m : mail) all += m + "\n=====\n";
  return all;
}

// One table of messages in one packet over two runs: what arrives (how
// often, to whom), what goes back to its sender, what waits.
TEST(ZeltaSmtp, EachMessageArrivesOnceOrGoesBackOrWaits) {
  if (!NoServer().empty()) GTEST_SKIP() << NoServer();
  struct Case {
    const char* name;
    TestMessage message;
    // Texts each taken once by the server at the end of the two runs.
    std::vector<std::string> arrives;
    std::string never;  // a text of the message that no recipient gets
    int returns;        // returns written after the two runs
    int first_run_exit;
    std::string first_run_line;  // in the first run's output
  };
  const Case cases[] = {
      {"plain",
       Message("TO: anna@example.org\rHello Anna\r.\r..dots\r"),
       {"RCPT TO:anna@example.org\n", "Hello Anna\r\n.\r\n..dots\r\n"},
       "",
       0,
       0,
       "  ivan: ."},
      {"news",
       Message("AREA:TALK\rTo all\r", 0x1000),
       {"RCPT TO:news@srv.example.org\n"},
       "",
       0,
       0,
       ""},
      {"several recipients",
       Message("TO: a@example.org, b@example.org\rto both\r"),
       {"RCPT TO:a@example.org\nRCPT TO:b@example.org\n\n"},
       "",
       0,
       0,
       ""},
      {"refused recipient",
       Message("TO: refuse5-x@example.org\rnobody\r"),
       {},
       "nobody",
       1,
       0,
       "(550 5.1.1 <refuse5-x@example.org>: no such user)?"},
      {"one of two refused",
       Message("TO: c@example.org, refuse5-y@example.org\rhalf\r"),
       {"RCPT TO:c@example.org\n\n"},
       "",
       1,
       0,
       ""},
      {"dropped at RCPT, sent again",
       Message("TO: drop-z@example.org\rafter a drop\r"),
       {"RCPT TO:drop-z@example.org\n"},
       "",
       0,
       0,
       ""},
      {"dropped after the data, waits",
       Message("TO: dropdata-w@example.org\rlost reply\r"),
       {"RCPT TO:dropdata-w@example.org\n"},
       "",
       0,
       75,
       "Как отправить через SMTP 127.0.0.1:"},
      {"temporary refusal of one, waits",
       Message("TO: d@example.org, refuse4-v@example.org\rlater\r"),
       {},
       "later",
       0,
       75,
       "(451 4.3.0 <refuse4-v@example.org>: try again later)?"},
      {"a to-name no RCPT can carry goes back",
       ToName("\x88\xa2\xa0\xad", "no address\r"),
       {},
       "no address",
       1,
       0,
       "(адрес нельзя передать по SMTP)?"},
      {"no reply within RMAILTIMEOUT, waits",
       Message("TO: hang-u@example.org\rsilence\r"),
       {},
       "silence",
       0,
       75,
       "Как отправить через SMTP 127.0.0.1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmtpGate gate;
    SmtpServer server(gate.dir / "server");
    ASSERT_FALSE(server.Port().empty()) << server.Log();
    gate.Configure("SMTP 127.0.0.1:" + server.Port() + "\nRMAILTIMEOUT 1\n");
    gate.Packet({c.message, Message("TO: after@example.org\rnext one\r")});
    e2e::RunResult first = gate.Out();
    EXPECT_EQ(first.ExitCode, c.first_run_exit) << first.Output;
    EXPECT_NE(first.Output.find(c.first_run_line), std::string::npos) << first.Output;
    const int waited = c.first_run_exit == 75;
    // A message that waits holds the next one back.
    EXPECT_EQ(Count(Joined(server.Mail()), "next one"), waited ? 0u : 1u);
    e2e::RunResult second = gate.Out();
    const std::string all = Joined(server.Mail());
    for (const std::string& part : c.arrives) EXPECT_EQ(Count(all, part), 1u) << part << all;
    if (!c.never.empty()) {
      EXPECT_EQ(all.find(c.never), std::string::npos) << all;
    }
    EXPECT_EQ(Count(all, "next one"), c.first_run_exit == 75 && c.arrives.empty() ? 0u : 1u)
        << second.Output;
    EXPECT_EQ(static_cast<int>(gate.ReturnTexts().size()), c.returns);
    for (const std::string& m : server.Mail()) {
      EXPECT_EQ(m.find("MAIL FROM:ivan@gate.example.org\n"), 0u) << m;
      // CR LF on the wire throughout: no LF without its CR.
      const std::string data = m.substr(m.find("\n\n") + 2);
      for (std::size_t at = data.find('\n'); at != std::string::npos; at = data.find('\n', at + 1))
        EXPECT_TRUE(at > 0 && data[at - 1] == '\r') << data;
    }
    EXPECT_EQ(e2e::ListFolder(gate.dir / "tmp"), std::vector<std::string>{});
  }
}

// One session carries the whole run; the return names the refused
// recipient and the server's words.
TEST(ZeltaSmtp, OneSessionPerRunAndReturnsCarryTheReply) {
  if (!NoServer().empty()) GTEST_SKIP() << NoServer();
  SmtpGate gate;
  SmtpServer server(gate.dir / "server");
  ASSERT_FALSE(server.Port().empty()) << server.Log();
  gate.Configure("SMTP 127.0.0.1:" + server.Port() + "\nLOG " + (gate.dir / "zelta.log") + "\n");
  std::vector<TestMessage> messages;
  for (int k = 0; k < 20; ++k)
    messages.push_back(Message("TO: m-" + std::to_string(k) + "@example.org\rtext\r"));
  messages.push_back(Message("TO: e@example.org, refuse5-q@example.org\rpartly\r"));
  gate.Packet(messages);
  e2e::RunResult r = gate.Out();
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(server.Mail().size(), 21u);
  EXPECT_EQ(server.Sessions(), 1);
  EXPECT_EQ(e2e::ListFolder(gate.dir / "ivan_out"), std::vector<std::string>{});
  // The log as for the mail program: every message handed over (the partly
  // refused one to its taker) and the return.
  const std::string log = e2e::ReadFile(gate.dir / "zelta.log");
  EXPECT_EQ(Count(log, "result=\"handed over\""), 21u) << log;
  EXPECT_EQ(Count(log, "to=\"e@example.org\" bytes="), 1u) << log;
  EXPECT_EQ(Count(log, " return login=\"ivan\" "), 1u) << log;
  const std::vector<std::string> returns = gate.ReturnTexts();
  ASSERT_EQ(returns.size(), 1u);
  EXPECT_NE(returns[0].find("refuse5-q@example.org: 550 5.1.1 <refuse5-q@example.org>: no such"),
            std::string::npos)
      << returns[0];
  // The recipients line names the refused one alone.
  EXPECT_NE(returns[0].find(": refuse5-q@example.org\r"), std::string::npos) << returns[0];
  EXPECT_EQ(returns[0].find(" e@example.org refuse5-q"), std::string::npos) << returns[0];
}

// A file-attach netmail over SMTP: its file goes along, and one it may not
// send sends it back with nothing said to the server.
TEST(ZeltaSmtp, FileAttachesGoAlongOrTheMessageGoesBack) {
  if (!NoServer().empty()) GTEST_SKIP() << NoServer();
  SmtpGate gate;
  SmtpServer server(gate.dir / "server");
  ASSERT_FALSE(server.Port().empty()) << server.Log();
  gate.Configure("SMTP 127.0.0.1:" + server.Port() + "\nCHARSET UTF-8\nFILES " +
                 (gate.dir / "files") + "\n");
  e2e::MakeFolder(gate.dir / "files");
  e2e::WriteFile(gate.dir / "ivan_out/report.txt", "the report\n");
  TestMessage good = Message("TO: a@example.org\rSee the file.\r", 0x0010);
  good.Subject = "report.txt";
  TestMessage bad = Message("TO: b@example.org\rAnd this one.\r", 0x0010);
  bad.Subject = "..\\..\\etc\\passwd";
  gate.Packet({good, bad});
  e2e::RunResult r = gate.Out();
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  const std::vector<std::string> mail = server.Mail();
  ASSERT_EQ(mail.size(), 1u) << r.Output;
  EXPECT_NE(mail[0].find("Subject: report.txt"), std::string::npos) << mail[0];
  EXPECT_NE(mail[0].find("filename=report.txt"), std::string::npos) << mail[0];
  EXPECT_NE(mail[0].find("dGhlIHJlcG9ydAo="), std::string::npos) << mail[0];  // the file's base64
  EXPECT_EQ(Joined(mail).find("b@example.org"), std::string::npos);
  const std::vector<std::string> returns = gate.ReturnTexts();
  ASSERT_EQ(returns.size(), 1u) << r.Output;
  EXPECT_NE(returns[0].find("And this one."), std::string::npos) << returns[0];
}

// A server's reply is outside input: its control bytes become blanks and a
// long one is cut, on the console, in the log and in the return.
TEST(ZeltaSmtp, HostileRepliesAreCleanedAndCut) {
  if (!NoServer().empty()) GTEST_SKIP() << NoServer();
  SmtpGate gate;
  SmtpServer server(gate.dir / "server");
  ASSERT_FALSE(server.Port().empty()) << server.Log();
  gate.Configure("SMTP 127.0.0.1:" + server.Port() + "\nLOG " + (gate.dir / "zelta.log") + "\n");
  gate.Packet({Message("TO: weird-t@example.org\rodd\r")});
  e2e::RunResult r = gate.Out();
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  const std::vector<std::string> returns = gate.ReturnTexts();
  ASSERT_EQ(returns.size(), 1u);
  const std::string log = e2e::ReadFile(gate.dir / "zelta.log");
  // The return's packet header is binary (its second 27 is an ESC byte).
  const std::string returned = returns[0].substr(std::min<std::size_t>(58, returns[0].size()));
  for (const std::string& text : {r.Output, log, returned}) {
    EXPECT_NE(text.find("550 first   [2Jline xxx"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find("xxx end"), std::string::npos);  // cut before the last line
    EXPECT_EQ(text.find(std::string(600, 'x')), std::string::npos);
  }
}

// With nobody listening the message waits and the run says so.
TEST(ZeltaSmtp, NoServerKeepsEverythingForLater) {
  SmtpGate gate;
  // A port just freed: nothing listens there.
  int port = 0;
  {
    SmtpServer server(gate.dir / "server");
    if (server.Port().empty()) GTEST_SKIP() << NoServer();
    port = std::stoi(server.Port());
  }
  gate.Configure("SMTP 127.0.0.1:" + std::to_string(port) + "\n");
  gate.Packet({Message("TO: a@example.org\rx\r")});
  e2e::RunResult r = gate.Out();
  EXPECT_EQ(r.ExitCode, 75) << r.Output;
  EXPECT_NE(r.Output.find("Как отправить через SMTP 127.0.0.1:" + std::to_string(port) + "? ("),
            std::string::npos)
      << r.Output;
  EXPECT_TRUE(e2e::Exists(gate.dir / "ivan_out/a.pkt"));
}

// Submission: STARTTLS with a certificate of the test's own (SMTPCAFILE)
// and AUTH PLAIN with the password from its file; a password file others
// may read is refused before anything is sent, and so is a wrong password.
TEST(ZeltaSmtp, StartTlsAndAuthWithAPasswordFile) {
  if (!NoServer().empty()) GTEST_SKIP() << NoServer();
  if (e2e::Run({"/bin/sh", "-c", "command -v openssl"}, "/").ExitCode != 0)
    GTEST_SKIP() << "needs openssl for the certificate";
  SmtpGate gate;
  const std::string cert = gate.dir / "cert.pem";
  const std::string key = gate.dir / "key.pem";
  e2e::RunResult made =
      e2e::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout",
                key, "-out", cert},
               gate.dir.Path());
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  const std::string secret = gate.dir / "secret";
  e2e::WriteFile(secret, "s3cret word\n");
  chmod(secret.c_str(), 0600);
  const std::string wrong = gate.dir / "wrong";
  e2e::WriteFile(wrong, "not it\n");
  chmod(wrong.c_str(), 0600);
  SmtpServer server(gate.dir / "server", {"--tls-cert", cert, "--tls-key", key, "--user", "ivan",
                                          "--password-file", secret});
  ASSERT_FALSE(server.Port().empty()) << server.Log();
  auto configure = [&](const std::string& pass_file, const std::string& ca) {
    gate.Configure("SMTP 127.0.0.1:" + server.Port() + "\nSMTPTLS starttls\nSMTPUSER ivan\n" +
                   "SMTPPASSFILE " + pass_file + "\n" +
                   (ca.empty() ? "" : "SMTPCAFILE " + ca + "\n"));
  };
  gate.Packet({Message("TO: anna@example.org\rover TLS\r")});

  // Without our CA the certificate is not trusted: nothing goes.
  configure(secret, "");
  e2e::RunResult untrusted = gate.Out();
  EXPECT_EQ(untrusted.ExitCode, 1) << untrusted.Output;
  EXPECT_EQ(server.Mail().size(), 0u);

  configure(wrong, cert);
  e2e::RunResult refused = gate.Out();
  EXPECT_EQ(refused.ExitCode, 1) << refused.Output;
  EXPECT_NE(refused.Output.find("(535 "), std::string::npos) << refused.Output;
  EXPECT_EQ(refused.Output.find("not it"), std::string::npos);
  EXPECT_EQ(gate.ReturnTexts().size(), 0u);

  chmod(secret.c_str(), 0640);
  configure(secret, cert);
  e2e::RunResult open = gate.Out();
  EXPECT_EQ(open.ExitCode, 1) << open.Output;
  EXPECT_NE(open.Output.find("Файл пароля " + secret + " доступен не только владельцу"),
            std::string::npos)
      << open.Output;
  EXPECT_EQ(open.Output.find("s3cret"), std::string::npos);

  chmod(secret.c_str(), 0600);
  e2e::RunResult sent = gate.Out();
  EXPECT_EQ(sent.ExitCode, 0) << sent.Output;
  ASSERT_EQ(server.Mail().size(), 1u);
  EXPECT_NE(server.Mail()[0].find("over TLS\r\n"), std::string::npos);
  EXPECT_EQ(sent.Output.find("s3cret"), std::string::npos);

  e2e::RunResult check =
      e2e::Run({ZELTA_BIN, "--check"}, gate.dir / "run", e2e::GateEnvironment(gate.dir.Path()));
  EXPECT_EQ(check.Output.find("SMTP"), std::string::npos) << check.Output;
}

// --check says what is wrong with the server: nobody there, a refusal.
TEST(ZeltaSmtp, CheckConnectsAndSaysEhlo) {
  if (!NoServer().empty()) GTEST_SKIP() << NoServer();
  SmtpGate gate;
  int free_port = 0;
  {
    SmtpServer gone(gate.dir / "server");
    ASSERT_FALSE(gone.Port().empty());
    free_port = std::stoi(gone.Port());
  }
  std::filesystem::remove_all(gate.dir / "server");
  e2e::MakeFolder(gate.dir / "server");
  SmtpServer server(gate.dir / "server");
  ASSERT_FALSE(server.Port().empty()) << server.Log();
  auto check = [&]() {
    return e2e::Run({ZELTA_BIN, "--check"}, gate.dir / "run",
                    e2e::GateEnvironment(gate.dir.Path()));
  };
  // The mail program is not needed with SMTP: a missing one is no problem.
  gate.Configure("SMTP 127.0.0.1:" + server.Port() + "\nMAILBOXES " + (gate.dir / "in") + "\n",
                 "/nonexistent/rmail");
  e2e::RunResult good = check();
  EXPECT_EQ(good.ExitCode, 0) << good.Output;
  EXPECT_NE(good.Output.find("Настройка в порядке"), std::string::npos) << good.Output;
  EXPECT_EQ(server.Sessions(), 1);
  gate.Configure("SMTP 127.0.0.1:" + std::to_string(free_port) + "\n");
  e2e::RunResult none = check();
  EXPECT_EQ(none.ExitCode, 1) << none.Output;
  EXPECT_NE(
      none.Output.find("Как отправить через SMTP 127.0.0.1:" + std::to_string(free_port) + "? ("),
      std::string::npos)
      << none.Output;
}

}  // namespace
