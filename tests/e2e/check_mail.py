#!/usr/bin/env python3
"""Parses each mail file named on the command line with Python's email
package (policy default) and prints one JSON object a line: the defects
found in the message and in each header, and the decoded To, From, Subject,
Organization and text."""
import email
import email.policy
import json
import sys


def check(path):
    with open(path, "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    defects = [type(d).__name__ for d in message.defects]
    headers = {}
    for name in ("To", "From", "Subject", "Organization", "Content-Type"):
        value = message[name]
        if value is None:
            continue
        defects += ["%s: %s" % (name, type(d).__name__) for d in value.defects]
        headers[name] = str(value)
    body = message.get_body(preferencelist=("plain",))
    text = body.get_content() if body is not None else None
    return {"defects": defects, "headers": headers, "text": text}


def main():
    for path in sys.argv[1:]:
        print(json.dumps(check(path), ensure_ascii=False, sort_keys=True))


if __name__ == "__main__":
    main()
