#!/usr/bin/python3
"""Parses each mail file named on the command line with Python's email
package (policy default) and prints one JSON object a line: the defects of
the message and of every part, the Subject, and each leaf part's type,
file name and decoded content as hexadecimal."""
import email
import email.policy
import json
import sys


def check(path):
    with open(path, "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    defects = []
    parts = []
    for part in message.walk():
        defects += [type(d).__name__ for d in part.defects]
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        parts.append({"type": part.get_content_type(),
                      "filename": part.get_filename(),
                      "hex": payload.hex()})
    return {"defects": defects, "subject": str(message["Subject"]), "parts": parts}


def main():
    for path in sys.argv[1:]:
        print(json.dumps(check(path), ensure_ascii=False, sort_keys=True))


if __name__ == "__main__":
    main()
