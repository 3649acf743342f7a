#!/usr/bin/env python3
"""Writes a UUCP mailbox of mixed mail and news for the import benchmark:
every fourth message an article of a known group, every eighth one of an
unknown group, every sixteenth server mail, the rest netmail; bodies of
about 2 KB with Cyrillic text, some folded headers; one in ten without a
Message-ID, one in five with References.
Usage: gen_mailbox.py MAILBOX MESSAGES"""
import sys

BODY_LINE = ("Строка письма для проверки скорости разбора почтового ящика, "
             "номер {n}.").encode("cp866")


def message(i):
    kind = i % 16
    head = [b"From sender%d@example.org Tue Dec 22 10:00:00 2026" % i,
            b"Received: from relay.example.org by gate.example.org; Tue, 22 Dec 2026",
            b"\tid %08d; Tue, 22 Dec 2026 10:00:00 +0300" % i,
            b"Date: Tue, 22 Dec 2026 %02d:%02d:00 +0100" % (i % 24, i % 60)]
    # One message in ten comes without a Message-ID; one in five answers
    # the one before it.
    if i % 10 != 9:
        head.append(b"Message-ID: <%d@example.org>" % i)
    if i % 5 == 3:
        head += [b"References: <%d@example.org>" % (i - 2),
                 b" <%d@example.org>" % (i - 1)]
    if kind == 0:
        head += [b"From: robot@srv.example.org", b"Subject: Lists"]
    elif kind % 4 == 1:
        head += [b"From: Poster %d <poster%d@news.example.net>" % (i, i),
                 b"Newsgroups: alt.other,", b" fido.talk",
                 b"Subject: [News] Article number %d" % i]
    elif kind % 8 == 2:
        head += [b"From: poster%d@news.example.net (Poster)" % i,
                 b"Newsgroups: alt.unknown", b"Subject: Unknown group %d" % i]
    else:
        head += [b"From: \"Sender %d\" <sender%d@example.org>" % (i, i),
                 b"To: ivan@gate.example.org", b"Subject: Letter %d" % i,
                 b"Organization: Example Firm"]
    body = [BODY_LINE.replace(b"{n}", b"%d" % n) for n in range(24)]
    return b"\n".join(head) + b"\n\n" + b"\n".join(body) + b"\n\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    count = int(sys.argv[2])
    with open(sys.argv[1], "wb") as out:
        for i in range(count):
            out.write(message(i))


if __name__ == "__main__":
    main()
