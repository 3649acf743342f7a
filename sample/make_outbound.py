#!/usr/bin/env python3
"""Writes the sample user's outbound packet: ivan (2:5020/1234.1) to the
gate (2:5020/1234.0), with a netmail to the Internet and an echomail
message of TALK. Usage: make_outbound.py PACKET"""
import struct
import sys

GATE = (2, 5020, 1234, 0)
IVAN = (2, 5020, 1234, 1)


def packet_header(orig, dest):
    zone_o, net_o, node_o, point_o = orig
    zone_d, net_d, node_d, point_d = dest
    h = struct.pack("<12H", node_o, node_d, 2026, 11, 22, 9, 30, 0, 0, 2, net_o, net_d)
    h += bytes([0, 1]) + bytes(8)
    h += struct.pack("<4H", zone_o, zone_d, 0, 0) + bytes(2)
    h += struct.pack("<7H", 0, zone_o, zone_d, point_o, point_d, 0xB2A1, 1)
    assert len(h) == 58
    return h


def message(orig, dest, date, to, frm, subject, lines, attribute=0):
    m = struct.pack("<7H", 2, orig[2], dest[2], orig[1], dest[1], attribute, 0)
    for s in (date, to, frm, subject):
        m += s.encode("cp866") + b"\0"
    return m + "".join(line + "\r" for line in lines).encode("cp866") + b"\0"


def main():
    body = packet_header(IVAN, GATE)
    body += message(IVAN, GATE, "22 Dec 26  09:20:00", "Ann Smith", "Ivan Petrov",
                    "Re: Встреча в пятницу",
                    ["\x01MSGID: 2:5020/1234.1 5f3a0001", "TO: ann@b.example.org", "",
                     "Аня, хорошо, в пятницу в 10:00.", "", "Иван"])
    body += message(IVAN, GATE, "22 Dec 26  09:25:00", "All", "Ivan Petrov",
                    "Hello from FidoNet",
                    ["AREA:TALK", "\x01MSGID: 2:5020/1234.1 5f3a0002",
                     "Greetings to the newsgroup from a FidoNet point.", "--- sample"],
                    attribute=0x0100)
    body += b"\0\0"
    with open(sys.argv[1], "wb") as f:
        f.write(body)


if __name__ == "__main__":
    main()
