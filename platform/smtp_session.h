// One SMTP session to a mail server through libcurl: messages are sent one
// after the other over the same connection, and each gives the server's
// reply to every one of its recipients.
//
// Not safe for concurrent use: one run's main thread opens, sends and closes
// it. A session holds the password in memory from Open to Close (wiped
// there) and never writes it anywhere.
#ifndef PLATFORM_SMTP_SESSION_H_
#define PLATFORM_SMTP_SESSION_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class SmtpTls { kNone, kStartTls, kTls };

struct SmtpServer {
  std::string Host;  // a name or an address; an IPv6 address without brackets
  int Port = 25;
  SmtpTls Tls = SmtpTls::kNone;
  std::string User;      // empty: no AUTH
  std::string Password;  // wiped by Open once the session holds it
  std::string CaFile;    // empty: the system's CA store
  // The name the session gives in EHLO.
  std::string HelloName;
  // Seconds one message (or the hello of Check) may take; 0: no limit.
  int TimeoutSeconds = 300;
};

// A reply of the server: its three-digit code and its text (the lines of a
// multi-line reply joined by blanks, control bytes as blanks, at most
// kKeptReplyText bytes). Code 0: no reply came.
struct SmtpReply {
  int Code = 0;
  std::string Text;
};
inline constexpr std::size_t kKeptReplyText = 512;

struct SmtpDelivery {
  // One per recipient, in the order given; Code 0 for one never asked.
  std::vector<SmtpReply> Recipients;
  // The reply that ended the transaction: to the end of the data when the
  // message went, else the one that refused it (the greeting, EHLO, AUTH,
  // MAIL FROM, DATA or, when every recipient was refused, the last RCPT).
  SmtpReply Final;
  // Final answered the session itself (the greeting, EHLO, STARTTLS or
  // AUTH), before any MAIL FROM: no fault of the message.
  bool SessionRefused = false;
  // No reply ended it: the connection failed, was lost or timed out;
  // Failure is then the reason.
  bool ConnectionFailed = false;
  std::string Failure;
  // ... for a reason of the setup, which no retry mends: the server's
  // certificate was not trusted, TLS was not offered or the login refused.
  bool SetupFailed = false;
  // The end of the data was sent: a reply lost after it leaves the outcome
  // unknown, so the message must not be sent again in this run.
  bool DataEnded = false;
  // A stop was asked for (StopRequested) and the transfer was abandoned.
  bool Stopped = false;
  // The transfer itself was not made: the options were refused.
  bool NotStarted = false;
};

// Bytes normalized for the wire: every line end (LF, CR LF or a lone CR)
// becomes CR LF, and a last line without one gets it. Dot-stuffing is
// libcurl's.
std::string WireText(std::string_view text);

class SmtpSession {
 public:
  SmtpSession() = default;
  ~SmtpSession();
  SmtpSession(const SmtpSession&) = delete;
  SmtpSession& operator=(const SmtpSession&) = delete;

  // Prepares the session; the connection is made by the first Send or
  // Check. False, with the reason in *failure, when libcurl cannot be set
  // up or the server's name is none we can put into a URL.
  bool Open(SmtpServer server, std::string* failure);
  // Sends one message: MAIL FROM:<from>, one RCPT TO per recipient, the
  // text after WireText. A partial refusal of recipients still sends the
  // message to the accepted ones. When fresh_connection is set the
  // connection is made anew first (after one was lost).
  SmtpDelivery Send(std::string_view from, const std::vector<std::string>& recipients,
                    std::string_view text, bool fresh_connection = false);
  // Connects, says EHLO (with STARTTLS and AUTH as configured) and NOOP:
  // the reply to NOOP, or the failure as Send gives it.
  SmtpDelivery Check();
  // Says QUIT and closes the connection; the password is wiped.
  void Close();

 private:
  void* curl_ = nullptr;   // CURL*, kept out of this header
  void* multi_ = nullptr;  // CURLM*: holds the connection between messages
  std::string url_;
  SmtpServer server_;
};

}  // namespace platform

#endif  // PLATFORM_SMTP_SESSION_H_
