#include "platform/smtp_session.h"

#include <curl/curl.h>
#include <sched.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/curl_library.h"
#include "platform/stop_signal.h"

namespace platform {
namespace {

// Set by the first session, for good: a later one finds it loaded.
const CurlLibrary* lib = nullptr;

// How long a wait for the server spins before it sleeps. On loopback the
// reply of a local server comes within tens of microseconds, and a process
// asleep in poll waits longer than that for its idle processor to wake:
// 10,000 messages to a local sink took 1.5 s sleeping and 0.7 s spinning
// (the spawn of a mail program a message: 6 s). A server farther away
// costs a spin of this length per reply, and then the wait sleeps.
constexpr std::int64_t kSpinMicroseconds = 100;
// The longest a sleeping wait lasts before libcurl looks at its time-outs
// and the stop request (its progress callback) again.
constexpr int kSleepMilliseconds = 100;

std::int64_t NowMicroseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// curl_easy_perform through the session's multi handle, which keeps the
// connection between transfers: the same outcome, but each wait for the
// server spins for kSpinMicroseconds after the last sign of life.
CURLcode Perform(CURLM* multi, CURL* curl) {
  if (lib->multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
  int running = 1;
  std::int64_t lively = NowMicroseconds();
  while (lib->multi_perform(multi, &running) == CURLM_OK && running > 0) {
    int ready = 0;
    const bool spin = NowMicroseconds() - lively < kSpinMicroseconds;
    if (lib->multi_poll(multi, nullptr, 0, spin ? 0 : kSleepMilliseconds, &ready) != CURLM_OK)
      break;
    if (ready > 0) {
      lively = NowMicroseconds();
    } else if (spin) {
      // A server sharing our processor gets it at once.
      sched_yield();
    }
  }
  CURLcode code = running > 0 ? CURLE_FAILED_INIT : CURLE_OK;
  int left = 0;
  while (CURLMsg* message = lib->multi_info_read(multi, &left))
    if (message->msg == CURLMSG_DONE && message->easy_handle == curl) code = message->data.result;
  lib->multi_remove_handle(multi, curl);
  return code;
}

// curl_global_init is not for every handle; the sessions share one.
int global_users = 0;

bool UseGlobal(std::string* failure) {
  if (lib == nullptr) lib = LoadCurlLibrary(failure);
  if (lib == nullptr) return false;
  if (global_users == 0 && lib->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    *failure = "libcurl cannot start";
    return false;
  }
  ++global_users;
  return true;
}

void LeaveGlobal() {
  if (global_users > 0 && --global_users == 0) lib->global_cleanup();
}

void Wipe(std::string* secret) {
  if (!secret->empty()) explicit_bzero(secret->data(), secret->size());
  secret->clear();
}

// The commands whose replies the transcript keeps apart.
enum class Command { kNone, kRcpt, kData, kQuit, kOther };

struct Reply {
  Command To = Command::kNone;
  bool AfterMail = false;  // MAIL FROM was sent before it came
  SmtpReply Said;
};

// What went over the wire in one transfer, as libcurl's debug callback shows
// it: the command lines we sent (only their verbs are looked at, so the
// AUTH line's secret is never kept) and the server's reply lines.
struct Transcript {
  Command Last = Command::kNone;
  bool MailSent = false;
  std::vector<Reply> Replies;    // complete replies, in order
  std::vector<int> RcptReplies;  // index into Replies per RCPT sent
  SmtpReply Partial;             // a multi-line reply still coming
  bool InReply = false;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

void NoteCommand(Transcript& t, std::string_view line) {
  if (StartsWith(line, "MAIL ")) t.MailSent = true;
  if (StartsWith(line, "RCPT ")) {
    t.Last = Command::kRcpt;
  } else if (StartsWith(line, "DATA")) {
    t.Last = Command::kData;
  } else if (StartsWith(line, "QUIT")) {
    t.Last = Command::kQuit;
  } else {
    t.Last = Command::kOther;
  }
}

// Appends the text of one reply line, control bytes as blanks, within the
// kept size.
void AppendText(SmtpReply& reply, std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (!reply.Text.empty() && reply.Text.size() < kKeptReplyText) reply.Text += ' ';
  for (char c : text) {
    if (reply.Text.size() >= kKeptReplyText) return;
    const unsigned char u = static_cast<unsigned char>(c);
    reply.Text += u < 0x20 || u == 0x7f ? ' ' : c;
  }
}

void NoteReplyLine(Transcript& t, std::string_view line) {
  // "250-text" goes on, "250 text" (or a bare "250") ends the reply; a line
  // without a code is taken as text of the reply in hand.
  int code = 0;
  bool coded = line.size() >= 3;
  for (std::size_t i = 0; coded && i < 3; ++i) {
    coded = line[i] >= '0' && line[i] <= '9';
    code = code * 10 + (line[i] - '0');
  }
  const bool goes_on = coded && line.size() > 3 && line[3] == '-';
  if (!t.InReply) t.Partial = SmtpReply{coded ? code : 0, std::string()};
  t.InReply = true;
  AppendText(t.Partial, coded ? line.substr(line.size() > 3 ? 4 : 3) : line);
  if (goes_on) return;
  t.InReply = false;
  if (t.Last == Command::kRcpt) t.RcptReplies.push_back(static_cast<int>(t.Replies.size()));
  t.Replies.push_back(Reply{t.Last, t.MailSent, std::move(t.Partial)});
  // The next reply without a command of ours between is to the data's end.
  if (t.Last == Command::kData || t.Last == Command::kRcpt) t.Last = Command::kOther;
}

// libcurl may hand over several lines at once, or one line in pieces.
void Split(Transcript& t, std::string_view data, bool incoming) {
  while (!data.empty()) {
    std::size_t end = data.find('\n');
    std::string_view line = data.substr(0, end == std::string_view::npos ? data.size() : end + 1);
    data.remove_prefix(line.size());
    if (incoming)
      NoteReplyLine(t, line);
    else
      NoteCommand(t, line);
  }
}

int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  Transcript& t = *static_cast<Transcript*>(user);
  if (type == CURLINFO_HEADER_IN) Split(t, std::string_view(data, size), true);
  if (type == CURLINFO_HEADER_OUT) Split(t, std::string_view(data, size), false);
  return 0;
}

// The upload of one message.
struct Upload {
  std::string_view Text;
  std::size_t Sent = 0;
  bool Ended = false;
  // Decides when the data is first asked for, once every RCPT has its
  // reply: false aborts the transaction before the server holds anything.
  bool (*MayGo)(const Transcript&) = nullptr;
  const Transcript* Said = nullptr;
  bool Asked = false;
  bool HeldBack = false;
};

size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
  Upload& up = *static_cast<Upload*>(user);
  if (!up.Asked) {
    up.Asked = true;
    if (up.MayGo != nullptr && !up.MayGo(*up.Said)) {
      up.HeldBack = true;
      return CURL_READFUNC_ABORT;
    }
  }
  const std::size_t n = std::min(size * count, up.Text.size() - up.Sent);
  std::memcpy(buffer, up.Text.data() + up.Sent, n);
  up.Sent += n;
  // With the size known libcurl may not ask again once it has every byte;
  // from here the server may hold the message.
  if (up.Sent == up.Text.size()) up.Ended = true;
  return n;
}

size_t OnWrite(char*, size_t size, size_t count, void*) { return size * count; }

int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return StopRequested() ? 1 : 0;
}

// A temporary refusal of any recipient keeps the whole message back: sent to
// the others now, it could only be sent again to all of them later.
bool NoRecipientWaits(const Transcript& t) {
  for (int index : t.RcptReplies) {
    const int code = t.Replies[static_cast<std::size_t>(index)].Said.Code;
    if (code >= 400 && code < 500) return false;
  }
  return true;
}

// Only bytes that cannot change the URL's meaning go into it.
bool IsHostByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == ':' || c == '_';
}

bool IsHostName(std::string_view host) {
  if (host.empty()) return false;
  for (char c : host)
    if (!IsHostByte(c)) return false;
  return true;
}

SmtpDelivery Sorted(CURLcode code, const Transcript& t, std::size_t recipients,
                    const char* error_buffer, bool held_back) {
  SmtpDelivery delivery;
  delivery.Recipients.resize(recipients);
  for (std::size_t i = 0; i < t.RcptReplies.size() && i < recipients; ++i)
    delivery.Recipients[i] = t.Replies[static_cast<std::size_t>(t.RcptReplies[i])].Said;
  // The last reply that was not to our QUIT.
  const Reply* last = nullptr;
  for (const Reply& reply : t.Replies)
    if (reply.To != Command::kQuit) last = &reply;
  if (code == CURLE_OK) {
    if (last != nullptr) delivery.Final = last->Said;
    return delivery;
  }
  if (held_back) {
    for (const SmtpReply& reply : delivery.Recipients)
      if (reply.Code >= 400 && reply.Code < 500) {
        delivery.Final = reply;
        break;
      }
    return delivery;
  }
  if (code == CURLE_ABORTED_BY_CALLBACK) delivery.Stopped = StopRequested();
  if (last != nullptr && last->Said.Code >= 400) {
    delivery.Final = last->Said;
    delivery.SessionRefused = !last->AfterMail;
    return delivery;
  }
  delivery.ConnectionFailed = true;
  delivery.SetupFailed = code == CURLE_PEER_FAILED_VERIFICATION ||
                         code == CURLE_SSL_CACERT_BADFILE || code == CURLE_USE_SSL_FAILED ||
                         code == CURLE_LOGIN_DENIED || code == CURLE_SSL_CERTPROBLEM ||
                         code == CURLE_UNSUPPORTED_PROTOCOL;
  delivery.Failure = error_buffer[0] != 0 ? error_buffer : lib->easy_strerror(code);
  return delivery;
}

}  // namespace

std::string WireText(std::string_view text) {
  std::string wire;
  wire.reserve(text.size() + text.size() / 16 + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      wire += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      wire += "\r\n";
    } else {
      wire += c;
    }
  }
  if (!wire.empty() && !wire.ends_with("\r\n")) wire += "\r\n";
  return wire;
}

SmtpSession::~SmtpSession() { Close(); }

bool SmtpSession::Open(SmtpServer server, std::string* failure) {
  Close();
  server_ = std::move(server);
  if (!IsHostName(server_.Host) || server_.Port < 1 || server_.Port > 65535) {
    *failure = "bad server name";
    Wipe(&server_.Password);
    return false;
  }
  if (!UseGlobal(failure)) {
    Wipe(&server_.Password);
    return false;
  }
  CURL* curl = lib->easy_init();
  CURLM* multi = lib->multi_init();
  if (curl == nullptr || multi == nullptr) {
    if (curl != nullptr) lib->easy_cleanup(curl);
    if (multi != nullptr) lib->multi_cleanup(multi);
    LeaveGlobal();
    *failure = "libcurl cannot start";
    Wipe(&server_.Password);
    return false;
  }
  curl_ = curl;
  multi_ = multi;
  const bool v6 = server_.Host.find(':') != std::string::npos;
  // The path of an SMTP URL is the name said in EHLO, which libcurl
  // decodes: escaped, no byte of the name can change the URL.
  char* hello =
      lib->easy_escape(curl, server_.HelloName.data(), static_cast<int>(server_.HelloName.size()));
  url_ = std::string(server_.Tls == SmtpTls::kTls ? "smtps://" : "smtp://") +
         (v6 ? "[" + server_.Host + "]" : server_.Host) + ":" + std::to_string(server_.Port) + "/" +
         (hello != nullptr ? hello : "");
  lib->free(hello);
  lib->easy_setopt(curl, CURLOPT_URL, url_.c_str());
  lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // The environment's proxies are not for a mail server.
  lib->easy_setopt(curl, CURLOPT_PROXY, "");
  lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (server_.Tls == SmtpTls::kStartTls) lib->easy_setopt(curl, CURLOPT_USE_SSL, CURLUSESSL_ALL);
  if (!server_.CaFile.empty()) lib->easy_setopt(curl, CURLOPT_CAINFO, server_.CaFile.c_str());
  if (!server_.User.empty()) {
    lib->easy_setopt(curl, CURLOPT_USERNAME, server_.User.c_str());
    // libcurl keeps its own copy: ours is wiped at once.
    lib->easy_setopt(curl, CURLOPT_PASSWORD, server_.Password.c_str());
  }
  Wipe(&server_.Password);
  // 7.88 knows the option only by this spelling; later ones keep it.
  lib->easy_setopt(curl, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
  lib->easy_setopt(curl, CURLOPT_READFUNCTION, OnRead);
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
  // The replies to each RCPT are seen only through the debug callback,
  // which libcurl calls when VERBOSE is on; nothing is printed.
  lib->easy_setopt(curl, CURLOPT_DEBUGFUNCTION, OnDebug);
  lib->easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  if (server_.TimeoutSeconds > 0) {
    lib->easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(server_.TimeoutSeconds));
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(server_.TimeoutSeconds));
  }
  return true;
}

SmtpDelivery SmtpSession::Send(std::string_view from, const std::vector<std::string>& recipients,
                               std::string_view text, bool fresh_connection) {
  CURL* curl = static_cast<CURL*>(curl_);
  if (curl == nullptr) {
    SmtpDelivery none;
    none.NotStarted = true;
    none.Recipients.resize(recipients.size());
    return none;
  }
  const std::string wire = WireText(text);
  const std::string sender = "<" + std::string(from) + ">";
  curl_slist* rcpt = nullptr;
  for (const std::string& recipient : recipients) {
    curl_slist* more = lib->slist_append(rcpt, ("<" + recipient + ">").c_str());
    if (more == nullptr) {
      lib->slist_free_all(rcpt);
      SmtpDelivery none;
      none.NotStarted = true;
      none.Recipients.resize(recipients.size());
      return none;
    }
    rcpt = more;
  }
  Transcript said;
  Upload up;
  up.Text = wire;
  up.MayGo = NoRecipientWaits;
  up.Said = &said;
  char error_buffer[CURL_ERROR_SIZE] = {};
  lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  lib->easy_setopt(curl, CURLOPT_DEBUGDATA, &said);
  lib->easy_setopt(curl, CURLOPT_READDATA, &up);
  lib->easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
  lib->easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(wire.size()));
  lib->easy_setopt(curl, CURLOPT_MAIL_FROM, sender.c_str());
  lib->easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  lib->easy_setopt(curl, CURLOPT_FRESH_CONNECT, fresh_connection ? 1L : 0L);
  const CURLcode code = Perform(static_cast<CURLM*>(multi_), curl);
  lib->easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
  lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  lib->slist_free_all(rcpt);
  SmtpDelivery delivery = Sorted(code, said, recipients.size(), error_buffer, up.HeldBack);
  delivery.DataEnded = up.Ended;
  return delivery;
}

SmtpDelivery SmtpSession::Check() {
  CURL* curl = static_cast<CURL*>(curl_);
  if (curl == nullptr) {
    SmtpDelivery none;
    none.NotStarted = true;
    return none;
  }
  Transcript said;
  char error_buffer[CURL_ERROR_SIZE] = {};
  lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  lib->easy_setopt(curl, CURLOPT_DEBUGDATA, &said);
  lib->easy_setopt(curl, CURLOPT_UPLOAD, 0L);
  lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
  const CURLcode code = Perform(static_cast<CURLM*>(multi_), curl);
  lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
  lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  return Sorted(code, said, 0, error_buffer, false);
}

void SmtpSession::Close() {
  Wipe(&server_.Password);
  if (curl_ == nullptr) return;
  // The cleanup says QUIT on a connection still open; its reply is nobody's.
  Transcript ignored;
  lib->easy_setopt(static_cast<CURL*>(curl_), CURLOPT_DEBUGDATA, &ignored);
  lib->easy_cleanup(static_cast<CURL*>(curl_));
  lib->multi_cleanup(static_cast<CURLM*>(multi_));
  curl_ = nullptr;
  multi_ = nullptr;
  LeaveGlobal();
}

}  // namespace platform
