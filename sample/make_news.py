#!/usr/bin/env python3
"""Writes the sample NEWS folder of vornik: stored messages (N.msg, a
190-byte header and CR-ended text) as the mail software keeps what the news
robot sent: two article lists and one reply that is no list.
Usage: make_news.py FOLDER"""
import os
import struct
import sys

ROBOT = "News Robot"
USER = "Ivan Petrov"


def header(frm, to, subject, date, attribute=0):
    def field(text, size):
        raw = text.encode("cp866")[: size - 1]
        return raw + bytes(size - len(raw))

    h = field(frm, 36) + field(to, 36) + field(subject, 72) + field(date, 20)
    # times read, destination node, origin node, cost, origin net,
    # destination net, 8 reserved bytes, reply-to, attribute, next reply
    h += struct.pack("<6H", 0, 1234, 1234, 0, 5020, 5020) + bytes(8)
    h += struct.pack("<3H", 0, attribute, 0)
    assert len(h) == 190
    return h


def article(number, size, author, subject):
    # The number right-aligned in columns 6 to 11, then the size, the
    # author's word and the subject.
    return "-    %6d %-4s %s  %s" % (number, size, author, subject)


LIST_1 = [
    "Articles of your groups, new since the last list.",
    "",
    "GROUP fido.talk",
    article(1201, "12K", "olga@news.example.org", "Welcome to fido.talk"),
    article(1202, "800", "petr@example.net", "Packet question"),
    article(1203, "2K", "vasya@example.org", "Re: Echomail etiquette"),
    article(1204, "31K", "sergei@example.com",
            "A very long subject about tossers, gateways and the ways of echomail"),
    ">   between two points of one node, continued on a second line",
    "",
    "GROUP su.general",
    article(77, "4K", "olga@news.example.org", "New Year meeting of the points"),
    article(78, "1K", "anna@example.net", "Who has a spare modem?"),
    "",
]

LIST_2 = [
    "GROUP relcom.comp.os.linux",
    article(5001, "18K", "dmitri@example.ru", "Kernel 6.1 on an old laptop"),
    article(5002, "3K", "vasya@example.org", "Re: Kernel 6.1 on an old laptop"),
    article(5003, "9K", "irina@example.ru", "Serial ports and uucp over a null modem cable"),
    "",
    "GROUP fido.talk",
    article(1205, "1K", "anna@example.net", "Echomail etiquette"),
    "",
]

# The robot's answer to a request it could not read: no list, so vornik
# leaves it in the folder to be read.
COMPLAINT = [
    "Your request of 20 Dec 26 held no command this robot knows.",
    "Send HELP for the list of commands.",
]


def write(folder, number, subject, lines):
    text = "".join(line + "\r" for line in lines).encode("cp866") + b"\0"
    date = "22 Dec 26  07:%02d:00" % number
    with open(os.path.join(folder, "%d.msg" % number), "wb") as f:
        f.write(header(ROBOT, USER, subject, date) + text)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(folder, 1, "Lists", LIST_1)
    write(folder, 2, "Lists", LIST_2)
    write(folder, 3, "Error", COMPLAINT)


if __name__ == "__main__":
    main()
