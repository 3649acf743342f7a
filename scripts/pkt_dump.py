#!/usr/bin/env python3
"""Shows the messages of FidoNet type-2 packets: addresses, names, subject,
date and text, with kludge lines marked ^A and CP866 shown as Unicode.
Usage: pkt_dump.py PACKET..."""
import struct
import sys


def text(raw):
    return raw.decode("cp866", errors="replace")


def take_string(data, at):
    end = data.find(b"\0", at)
    if end < 0:
        raise ValueError("string without its NUL at offset %d" % at)
    return data[at:end], end + 1


def dump(name):
    data = open(name, "rb").read()
    if len(data) < 60:
        print("%s: too short for a packet (%d bytes)" % (name, len(data)))
        return
    w = struct.unpack("<29H", data[:58])
    onode, dnode, year, month, day, hour, minute, second = w[:8]
    onet, dnet = w[10], w[11]
    ozone, dzone, opoint, dpoint = w[23], w[24], w[25], w[26]
    print("%s: from %d:%d/%d.%d to %d:%d/%d.%d, made %04d-%02d-%02d %02d:%02d:%02d" % (
        name, ozone, onet, onode, opoint, dzone, dnet, dnode, dpoint,
        year, month + 1, day, hour, minute, second))
    at, count = 58, 0
    while at + 2 <= len(data) and struct.unpack_from("<H", data, at)[0] != 0:
        attribute = struct.unpack_from("<H", data, at + 10)[0]
        at += 14
        fields = []
        for _ in range(5):
            s, at = take_string(data, at)
            fields.append(s)
        date, to, frm, subject, body = fields
        count += 1
        print()
        print("  #%d  From: %s" % (count, text(frm)))
        print("      To:   %s" % text(to))
        print("      Subj: %s" % text(subject))
        print("      Date: %s   Attr: %04X" % (text(date), attribute))
        lines = body.split(b"\r")
        if lines[-1] == b"":
            lines.pop()  # after the CR that ends the last line
        for line in lines:
            shown = text(line[1:]) if line.startswith(b"\x01") else text(line)
            print("      %s%s" % ("^A" if line.startswith(b"\x01") else "| ", shown))
    rest = len(data) - at
    print()
    print("  %d message(s); end marker %s" % (
        count, "in place" if rest == 2 else "MISSING or followed by %d bytes" % (rest - 2)))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for name in sys.argv[1:]:
        dump(name)


if __name__ == "__main__":
    main()
