/* The export benchmark's helper, in two roles:
 *   export_bench_driver packets DIR P M  writes P packets of M messages each
 *                                        from 2:5020/1234.1 to 2:5020/1234.0
 *   export_bench_driver limit N PROG IN  starts PROG N times with the export's
 *                                        arguments and IN as standard input:
 *                                        the floor for N hand-overs
 */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static void Word(FILE* f, unsigned value) {
  fputc((int)(value & 0xFF), f);
  fputc((int)((value >> 8) & 0xFF), f);
}

static void Header(FILE* f) {
  unsigned char h[58];
  memset(h, 0, sizeof h);
  const unsigned fields[][2] = {{0, 1234}, {2, 1234}, {18, 2}, {20, 5020}, {22, 5020}, {34, 2},
                                {36, 2},   {46, 2},   {48, 2}, {50, 1},    {52, 0}};
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
    h[fields[i][0]] = (unsigned char)(fields[i][1] & 0xFF);
    h[fields[i][0] + 1] = (unsigned char)(fields[i][1] >> 8);
  }
  fwrite(h, 1, sizeof h, f);
}

static void Message(FILE* f, int n) {
  Word(f, 2);
  for (int i = 0; i < 6; ++i) Word(f, 0);
  fprintf(f, "05 Jan 95  12:00:00%cGate%cIvan Petrov%cMessage %d%c", 0, 0, 0, n, 0);
  /* One message in ten has no MSGID (its Message-Id comes from a serial);
     one in ten answers the message before it. */
  if (n % 10 != 9) fprintf(f, "\001MSGID: 2:5020/1234.1 %08x\r", n);
  if (n % 10 == 3) fprintf(f, "\001REPLY: 2:5020/1234.1 %08x\r", n - 1);
  fprintf(f, "TO: someone@example.org\r\r");
  for (int line = 0; line < 8; ++line)
    fprintf(f, "Line %d of a message of ordinary length, with some words in it.\r", line);
  fprintf(f, "--- bench\r%c", 0);
}

static int Packets(const char* dir, int packets, int messages) {
  for (int p = 0; p < packets; ++p) {
    char name[4096];
    snprintf(name, sizeof name, "%s/%08x.pkt", dir, p);
    FILE* f = fopen(name, "wb");
    if (f == NULL) return 1;
    Header(f);
    for (int m = 0; m < messages; ++m) Message(f, p * messages + m);
    Word(f, 0);
    fclose(f);
  }
  return 0;
}

static int Limit(int count, const char* program, const char* input) {
  char* argv[] = {(char*)program, "-i", "-Z", "-f", "ivan", "--", "someone@example.org", NULL};
  for (int i = 0; i < count; ++i) {
    int fd = open(input, O_RDONLY);
    if (fd < 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 0);
    pid_t pid;
    int rc = posix_spawn(&pid, program, &actions, NULL, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    if (rc != 0) return 1;
    int status;
    waitpid(pid, &status, 0);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "packets") == 0)
    return Packets(argv[2], atoi(argv[3]), atoi(argv[4]));
  if (argc == 5 && strcmp(argv[1], "limit") == 0) return Limit(atoi(argv[2]), argv[3], argv[4]);
  fprintf(stderr, "usage: see the comment at the top of export_bench_driver.c\n");
  return 2;
}
