#!/usr/bin/env python3
"""Writes a UUCP mailbox of one shape that tries the import's memory bound:
  big N      N messages, each a 30 MB multipart/mixed (a short text part and
             a base64 attachment)
  parts N    one multipart/mixed message of N small text parts
  base64 MB  one message whose whole body is base64, MB megabytes of it
Usage: gen_shape_mailbox.py MAILBOX SHAPE COUNT"""
import sys

HEAD = ("From sender@example.org Tue Dec 22 10:00:00 2026\n"
        "From: Sender <sender@example.org>\n"
        "To: ivan@gate.example.org\n"
        "Subject: shape {n}\n"
        "Date: Tue, 22 Dec 2026 10:00:00 +0300\n"
        "Message-ID: <shape{n}@example.org>\n"
        "MIME-Version: 1.0\n")
# One base64 line of 76 characters, as mailers cut them.
B64_LINE = ("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAx"
            "MjM0\n")
CHUNK_LINES = 16384


def base64_lines(out, total_bytes):
    chunk = B64_LINE * CHUNK_LINES
    for _ in range(total_bytes // len(chunk)):
        out.write(chunk)
    out.write(B64_LINE * ((total_bytes % len(chunk)) // len(B64_LINE)))


def big(out, count):
    for n in range(count):
        out.write(HEAD.format(n=n))
        out.write("Content-Type: multipart/mixed; boundary=b\n\n"
                  "--b\nContent-Type: text/plain; charset=utf-8\n\nsee the file\n"
                  "--b\nContent-Type: application/octet-stream\n"
                  "Content-Transfer-Encoding: base64\n"
                  "Content-Disposition: attachment; filename=big.bin\n\n")
        base64_lines(out, 30 * 1024 * 1024)
        out.write("--b--\n\n")


def parts(out, count):
    out.write(HEAD.format(n=0))
    out.write("Content-Type: multipart/mixed; boundary=b\n\n")
    for n in range(count):
        out.write("--b\nContent-Type: text/plain; charset=utf-8\n\npart %d\n" % n)
    out.write("--b--\n\n")


def base64_body(out, megabytes):
    out.write(HEAD.format(n=0))
    out.write("Content-Type: application/octet-stream\n"
              "Content-Transfer-Encoding: base64\n\n")
    base64_lines(out, megabytes * 1024 * 1024)
    out.write("\n")


def main():
    path, shape, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(path, "w", encoding="ascii", buffering=1 << 20) as out:
        {"big": big, "parts": parts, "base64": base64_body}[shape](out, count)


if __name__ == "__main__":
    main()
