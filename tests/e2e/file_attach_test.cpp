// zelta OUT with CHARSET and FILES: a file-attach netmail goes as a
// multipart message with its files, and only with files a packet may send;
// any other name sends the message back to its writer and nothing is mailed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/packet_bytes.h"

namespace {

using common::operator""_cp866;
using test_support::PacketBytes;
using test_support::TestMessage;

const common::FidoAddress kGate = {2, 5020, 1234, 0};
const common::FidoAddress kIvan = {2, 5020, 1234, 1};
constexpr std::uint16_t kFileAttach = 0x0010;

struct Gateway {
  e2e::TempFolder dir;

  // extra: further configuration lines, @ standing for the folder.
  explicit Gateway(std::string extra) {
    for (std::size_t at; (at = extra.find('@')) != std::string::npos;)
      extra.replace(at, 1, dir.Path());
    for (const char* folder : {"run", "tmp", "spool", "in", "out", "files"})
      e2e::MakeFolder(dir / folder);
    e2e::WriteFile(dir / "ZELTA.CFG", e2e::GateConfigHead("2:5020/1234.0", STAND_IN_RMAIL) +
                                          "CHARSET UTF-8\n" + extra +
                                          "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") +
                                          " " + (dir / "out") +
                                          "\nAREA FROMSERVER SRV.MAIL\nAREA NEWSSERVER SRV.NEWS\n"
                                          "AREA BADMAIL BAD\n");
  }
  void Outbound(const std::vector<TestMessage>& messages) {
    e2e::WriteFile(dir / "out/00000001.pkt", PacketBytes(kIvan, kGate, messages));
  }
  e2e::RunResult Out() { return e2e::RunOnFakeClock(dir.Path(), "OUT"); }
  std::vector<std::string> Mails() const { return e2e::SpooledMails(dir / "spool"); }
  std::vector<std::string> Returns() const { return e2e::ListFolder(dir / "zelta.seq.ret"); }
};

TestMessage Attach(const std::string& subject, const std::string& text) {
  TestMessage m;
  m.Attribute = kFileAttach;
  m.FromName = "Ivan Petrov";
  m.ToName = "Anna";
  m.Subject = subject;
  m.Text = text;
  return m;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (unsigned char c : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

// One JSON line per mail from the checker.
std::vector<std::string> Checked(const std::vector<std::string>& mails, const std::string& cwd) {
  std::vector<std::string> argv = {"/usr/bin/python3", SOURCE_DIR "/tests/e2e/check_parts.py"};
  argv.insert(argv.end(), mails.begin(), mails.end());
  e2e::RunResult checked = e2e::Run(argv, cwd);
  EXPECT_EQ(checked.ExitCode, 0) << checked.Output;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = checked.Output.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(checked.Output.substr(start, end - start));
  return lines;
}

std::string Part(const std::string& filename, const std::string& bytes, const std::string& type) {
  return "{\"filename\": " + (filename.empty() ? "null" : "\"" + filename + "\"") +
         ", \"hex\": \"" + Hex(bytes) + "\", \"type\": \"" + type + "\"}";
}

// The DOS form a Fido editor writes: backslashes, upper case.
std::string DosForm(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return path;
}

TEST(FileAttach, FilesGoBase64InAMultipartMessage) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g("FILES @/files\n");
  std::string every_byte;
  for (int i = 0; i < 1024; ++i) every_byte += static_cast<char>(i % 256);
  const std::string notes("line\r\nnext\0end", 14);
  const std::string photo = "\xFF\xD8\xFF\xE0 not really a photo";
  e2e::MakeFolder(g.dir / "out/sub");
  e2e::WriteFile(g.dir / "out/report.txt", every_byte);
  e2e::WriteFile(g.dir / "out/sub/notes.bin", notes);
  e2e::WriteFile(g.dir / "files/photo.jpg", photo);
  // A bare name, one below the out folder and a full path in DOS form (a
  // bare name from FILES where the subject's 71 bytes cannot hold it).
  std::string subject = "REPORT.TXT sub\\NOTES.BIN " + DosForm(g.dir / "files/photo.jpg");
  if (subject.size() > 71) subject = "REPORT.TXT sub\\NOTES.BIN PHOTO.JPG";
  g.Outbound({Attach(subject, "\x01MSGID: 2:5020/1234.1 1\rTO: anna@example.org\r\r" +
                                  std::string("Файлы к письму.\r"_cp866))});
  e2e::RunResult r = g.Out();
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> mails = g.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(e2e::ReadFile(g.dir / "spool/0001.args"), "-i\n-Z\n-f\nivan\n--\nanna@example.org\n");
  std::vector<std::string> lines = Checked(mails, g.dir.Path());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "{\"defects\": [], \"parts\": [" +
                          Part("", "Файлы к письму.\n", "text/plain") + ", " +
                          Part("REPORT.TXT", every_byte, "application/octet-stream") + ", " +
                          Part("NOTES.BIN", notes, "application/octet-stream") + ", " +
                          Part("PHOTO.JPG", photo, "image/jpeg") +
                          "], \"subject\": \"REPORT.TXT NOTES.BIN PHOTO.JPG\"}");
  // The packet is gone, the files stay.
  EXPECT_EQ(e2e::ListFolder(g.dir / "out"), (std::vector<std::string>{"report.txt", "sub"}));
}

// Without FILES the bit changes nothing: the text goes, the subject as it is.
TEST(FileAttach, WithoutFilesTheMessageGoesAsText) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g("");
  e2e::WriteFile(g.dir / "out/report.txt", "data");
  g.Outbound({Attach("REPORT.TXT", "TO: anna@example.org\r\rText.\r")});
  ASSERT_EQ(g.Out().ExitCode, 0);
  std::vector<std::string> mails = g.Mails();
  ASSERT_EQ(mails.size(), 1u);
  const std::string mail = e2e::ReadFile(mails[0]);
  EXPECT_NE(mail.find("\nSubject: REPORT.TXT\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("Content-Type: text/plain; charset=UTF-8\n"), std::string::npos) << mail;
  EXPECT_TRUE(mail.ends_with("\n\nText.\n")) << mail;
}

TEST(FileAttach, AnyOtherFileSendsTheMessageBackAndNothingIsMailed) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  const std::string outside = "файл не в папке пользователя и не в папке FILES";
  struct Case {
    const char* name;
    std::string subject;
    std::string shown;  // below the gate's folder, or as written
    std::string why;
  };
  const Case cases[] = {
      {"parent steps", "..\\..\\etc\\passwd", "..\\..\\etc\\passwd", outside},
      {"parent steps inside", "sub\\..\\report.txt", "sub\\..\\report.txt", outside},
      {"a system file", "/etc/passwd", "/etc/passwd", outside},
      {"a system file in DOS form", "C:\\ETC\\PASSWD", "C:\\ETC\\PASSWD", outside},
      {"a link to outside", "LINK", "/out/link", "символическая ссылка"},
      {"a folder link on the way", "linked\\secret", "/out/linked/secret", "символическая ссылка"},
      {"a FIFO", "pipe", "/out/pipe", "не обычный файл"},
      {"a folder", "sub", "/out/sub", "не обычный файл"},
      {"too large", "big.bin", "/out/big.bin", "больше 1 КБ (FILESLIMIT)"},
      {"missing", "missing.txt", "/out/missing.txt", "No such file or directory"},
      {"a good one, then a bad one", "report.txt /etc/passwd", "/etc/passwd", outside},
  };
  for (const Case& c : cases) {
    Gateway g("FILES @/files\nFILESLIMIT 1\n");
    e2e::MakeFolder(g.dir / "out/sub");
    e2e::MakeFolder(g.dir / "elsewhere");
    e2e::WriteFile(g.dir / "out/report.txt", "fine");
    e2e::WriteFile(g.dir / "out/big.bin", std::string(1025, 'b'));
    e2e::WriteFile(g.dir / "secret", "not to be mailed");
    e2e::WriteFile(g.dir / "elsewhere/secret", "not to be mailed");
    symlink((g.dir / "secret").c_str(), (g.dir / "out/link").c_str());
    symlink((g.dir / "elsewhere").c_str(), (g.dir / "out/linked").c_str());
    mkfifo((g.dir / "out/pipe").c_str(), 0600);
    g.Outbound({Attach(c.subject, "\x01MSGID: 2:5020/1234.1 7\rTO: anna@example.org\r\rT\r")});
    e2e::RunResult r = g.Out();
    EXPECT_EQ(r.ExitCode, 0) << c.name << "\n" << r.Output;
    EXPECT_TRUE(g.Mails().empty()) << c.name;
    const std::string shown = c.shown.starts_with("/out/") ? g.dir.Path() + c.shown : c.shown;
    EXPECT_NE(r.Output.find("Как вложить " + shown + "? (" + c.why + ")\n"), std::string::npos)
        << c.name << "\n"
        << r.Output;
    EXPECT_NE(r.Output.find("Письмо возвращено отправителю: "), std::string::npos) << c.name;
    const std::vector<std::string> returns = g.Returns();
    ASSERT_EQ(returns.size(), 1u) << c.name;
    const std::string back = e2e::ReadFile(g.dir / ("zelta.seq.ret/" + returns[0]));
    EXPECT_NE(back.find("Undelivered: " + c.subject), std::string::npos) << c.name;
    EXPECT_NE(back.find(std::string("Причина: "_cp866)), std::string::npos) << c.name;
    EXPECT_NE(back.find("\x01REPLY: 2:5020/1234.1 7\r"), std::string::npos) << c.name;
    EXPECT_FALSE(e2e::Exists(g.dir / "out/00000001.pkt")) << c.name << ": the message was taken";
  }
}

}  // namespace
