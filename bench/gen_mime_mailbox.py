#!/usr/bin/env python3
"""Writes a UUCP mailbox of typical 2026 mail for the import benchmark with
CHARSET: UTF-8 bodies in quoted-printable and base64, multipart/alternative
with an HTML part, encoded-word subjects and names, and every fortieth
message with a small attachment.
Usage: gen_mime_mailbox.py MAILBOX MESSAGES"""
import base64
import quopri
import sys

TEXT = ("Добрый день! Это строка письма для проверки скорости разбора "
        "MIME, номер {n} — с «кавычками».")
NAMES = ["Ольга Иванова", "Пётр Сидоров", "Anna Smith", "Игорь"]


def encoded_word(text):
    if text.isascii():
        return text
    return "=?utf-8?B?%s?=" % base64.b64encode(text.encode()).decode()


def qp(text):
    return quopri.encodestring(text.encode()).decode()


def b64(data):
    raw = base64.b64encode(data).decode()
    return "\n".join(raw[i:i + 76] for i in range(0, len(raw), 76)) + "\n"


def plain_text(i):
    return "\n".join(TEXT.format(n=n) for n in range(8 + i % 8)) + "\n"


def html_text(text):
    paras = "".join("<p>%s&nbsp;&hellip;</p>\n" % line for line in text.splitlines())
    return ("<html><head><style>p {margin:0}</style></head><body>\n%s"
            "<div>--<br>Отправлено с телефона</div></body></html>\n" % paras)


def body(i):
    text = plain_text(i)
    kind = i % 8
    if kind in (0, 1, 2):
        b = "alt%d" % i
        return ("multipart/alternative; boundary=\"%s\"" % b, None,
                "--%s\nContent-Type: text/plain; charset=utf-8\n"
                "Content-Transfer-Encoding: quoted-printable\n\n%s\n"
                "--%s\nContent-Type: text/html; charset=utf-8\n"
                "Content-Transfer-Encoding: base64\n\n%s--%s--\n"
                % (b, qp(text), b, b64(html_text(text).encode()), b))
    if kind == 3 and i % 40 == 3:
        b = "mix%d" % i
        attachment = bytes((n * 37 + i) % 256 for n in range(6000))
        return ("multipart/mixed; boundary=\"%s\"" % b, None,
                "--%s\nContent-Type: text/plain; charset=utf-8\n"
                "Content-Transfer-Encoding: quoted-printable\n\n%s\n"
                "--%s\nContent-Type: application/pdf; name=\"report%d.pdf\"\n"
                "Content-Disposition: attachment; filename=\"report%d.pdf\"\n"
                "Content-Transfer-Encoding: base64\n\n%s--%s--\n"
                % (b, qp(text), b, i, i, b64(attachment), b))
    if kind in (3, 4):
        return ("text/plain; charset=utf-8", "base64", b64(text.encode()))
    if kind in (5, 6):
        return ("text/plain; charset=utf-8", "quoted-printable", qp(text))
    return ("text/plain; charset=utf-8; format=flowed", "8bit", text)


def message(i):
    ctype, encoding, content = body(i)
    name = NAMES[i % len(NAMES)]
    head = ["From sender%d@example.org Tue Dec 22 10:00:00 2026" % i,
            "Received: from relay.example.org by gate.example.org; Tue, 22 Dec 2026",
            "\tid %08d; Tue, 22 Dec 2026 10:00:00 +0300" % i,
            "Message-ID: <%d@example.org>" % i,
            "Date: Tue, 22 Dec 2026 %02d:%02d:00 +0100" % (i % 24, i % 60),
            "From: %s <sender%d@example.org>" % (encoded_word(name), i),
            "To: ivan@gate.example.org",
            "Subject: %s" % encoded_word("Письмо номер %d" % i),
            "MIME-Version: 1.0",
            "Content-Type: %s" % ctype]
    if encoding:
        head.append("Content-Transfer-Encoding: %s" % encoding)
    return ("\n".join(head) + "\n\n" + content + "\n").encode()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    count = int(sys.argv[2])
    with open(sys.argv[1], "wb") as out:
        for i in range(count):
            out.write(message(i))


if __name__ == "__main__":
    main()
