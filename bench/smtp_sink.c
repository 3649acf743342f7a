/* The export benchmark's SMTP sink: takes every message on 127.0.0.1 and
 * drops it, one connection at a time.
 *   smtp_sink FOLDER   writes the port to FOLDER/port once listening, and
 *                      the messages taken so far to FOLDER/count at the end
 *                      of each connection
 * It never sleeps while a client is connected: on loopback a reply to a
 * process asleep in read waits for its processor to wake, which cost more
 * than the SMTP work itself (2.3x the spawn driver against 5.8x with every
 * process on one processor), so the sink spins on a non-blocking socket,
 * yielding its processor to any other process that is ready to run.
 */
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static char in[65536];
static size_t used;
static long messages;

static void Say(int fd, const char* text) {
  size_t n = strlen(text);
  while (n > 0) {
    ssize_t w = write(fd, text, n);
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (w <= 0) return;
    text += w;
    n -= (size_t)w;
  }
}

/* The next line (CR LF dropped) into line; 0 when the peer is gone. */
static int Line(int fd, char* line, size_t size) {
  for (;;) {
    char* end = memchr(in, '\n', used);
    if (end != NULL) {
      size_t n = (size_t)(end - in) + 1;
      size_t keep = n - 1 < size - 1 ? n - 1 : size - 1;
      memcpy(line, in, keep);
      if (keep > 0 && line[keep - 1] == '\r') --keep;
      line[keep] = 0;
      memmove(in, in + n, used - n);
      used -= n;
      return 1;
    }
    if (used == sizeof in) used = 0; /* an overlong line is dropped */
    ssize_t r = read(fd, in + used, sizeof in - used);
    if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
      sched_yield(); /* on a shared processor the client runs meanwhile */
      continue;
    }
    if (r <= 0) return 0;
    used += (size_t)r;
  }
}

static void Serve(int fd) {
  char line[1024];
  used = 0;
  Say(fd, "220 sink\r\n");
  while (Line(fd, line, sizeof line)) {
    if (strncasecmp(line, "EHLO", 4) == 0 || strncasecmp(line, "HELO", 4) == 0) {
      Say(fd, "250 sink\r\n");
    } else if (strncasecmp(line, "DATA", 4) == 0) {
      Say(fd, "354 go on\r\n");
      while (Line(fd, line, sizeof line) && strcmp(line, ".") != 0) {
      }
      ++messages;
      Say(fd, "250 taken\r\n");
    } else if (strncasecmp(line, "QUIT", 4) == 0) {
      Say(fd, "221 bye\r\n");
      return;
    } else {
      Say(fd, "250 OK\r\n");
    }
  }
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int s = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(s, (struct sockaddr*)&a, sizeof a) != 0 || listen(s, 16) != 0 ||
      getsockname(s, (struct sockaddr*)&a, &len) != 0)
    return 1;
  char path[4096];
  snprintf(path, sizeof path, "%s/port", argv[1]);
  FILE* f = fopen(path, "w");
  if (f == NULL) return 1;
  fprintf(f, "%d\n", ntohs(a.sin_port));
  fclose(f);
  snprintf(path, sizeof path, "%s/count", argv[1]);
  for (;;) {
    int fd = accept(s, NULL, NULL);
    if (fd < 0) continue;
    fcntl(fd, F_SETFL, O_NONBLOCK);
    Serve(fd);
    close(fd);
    f = fopen(path, "w");
    if (f != NULL) {
      fprintf(f, "%ld\n", messages);
      fclose(f);
    }
  }
}
