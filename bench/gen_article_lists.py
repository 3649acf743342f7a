#!/usr/bin/env python3
"""Writes list messages for the scan benchmark.

gen_article_lists.py FOLDER SCALE LINES_FILE
SCALE 1 gives 100 messages, 1,000,000 article lines, 10,000 groups; the
article lines alone also go to LINES_FILE (the reference sort's input).

gen_article_lists.py FOLDER one LINES
One list message of one group with LINES article lines whose subjects all
differ, so that every line becomes an article (the memory figure).
"""
import random
import sys

words = ["news", "fido", "modem", "point", "node", "echo", "gate", "uucp", "mail", "list",
         "time", "zone", "net", "area", "tosser", "mailer", "help", "bug", "faq", "sale"]

if sys.argv[2] == "one":
    folder, count = sys.argv[1], int(sys.argv[3])
    rng = random.Random(1)
    h = bytearray(190)
    h[0:5] = b"Robot"
    h[36:47] = b"Ivan Petrov"
    with open("%s/1.msg" % folder, "wb") as f:
        f.write(bytes(h) + b"GROUP fido.big.talk\r")
        for i in range(count):
            subject = "%s %s %s %d" % (words[rng.randrange(20)], words[rng.randrange(20)],
                                       words[rng.randrange(20)], rng.randrange(10**9))
            f.write(b"-    %6d %-4s Author%d %s\r" % (i % 999999 + 1, b"%dK" % rng.randrange(1, 99),
                                                     rng.randrange(50), subject.encode()))
        f.write(b"\r\0")
    sys.exit(0)

folder, scale, lines_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
messages, groups, blocks_per_message, lines_per_block = 100 * scale, 10000 * scale, 200, 50
rng = random.Random(1)


def header(to_name):
    h = bytearray(190)
    h[0:5] = b"Robot"
    h[36:36 + len(to_name)] = to_name
    return bytes(h)


with open(lines_path, "wb") as lines_out:
    block = 0
    for m in range(messages):
        parts = [header(b"Ivan Petrov")]
        for _ in range(blocks_per_message):
            g = (block * 7919) % groups  # every group twice, in different messages
            block += 1
            parts.append(b"GROUP fido.group%d.talk\r" % g)
            for _ in range(lines_per_block):
                number = rng.randrange(1, 999999)
                topic = rng.randrange(40)  # subjects repeat within a group
                subject = "%s %s %d" % (words[topic % 20], words[(topic * 7) % 20], topic)
                if rng.random() < 0.3:
                    subject = "Re: " + subject
                size = "%dK" % rng.randrange(1, 99) if rng.random() < 0.7 else "%d" % rng.randrange(100, 999)
                line = b"-    %6d %-4s Author%d %s\r" % (number, size.encode(), rng.randrange(50), subject.encode())
                parts.append(line)
                lines_out.write(line[:-1] + b"\n")
            parts.append(b"\r")
        parts.append(b"\0")
        with open("%s/%d.msg" % (folder, m + 1), "wb") as f:
            f.write(b"".join(parts))
