#!/usr/bin/python3
"""A scripted SMTP server for the tests, on 127.0.0.1 only.

smtp_test_server.py FOLDER [--tls-cert CERT --tls-key KEY --user NAME --password-file FILE]

Listens on a free port and writes it to FOLDER/port once ready. Every
message it takes is FOLDER/mail/NNNN (the envelope, then the data as
received); every session adds a line to FOLDER/sessions. The local part of
a recipient scripts the reply to its RCPT:
  refuse5-*     550 for ever
  refuse4-*     451 for ever
  drop-*        the connection is closed without a reply, the first time
  hang-*        no reply for a minute
  weird-*       a long multi-line 550 with control bytes in it
  dropdata-*    the data is read and the connection closed without a reply
                (the message not kept), the first time
  anything else 250
With --tls-cert STARTTLS is offered and required, and with --user AUTH PLAIN
takes that name and the first line of the password file, over TLS only.
"""
import asyncio
import os
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.dropped = set()
        os.makedirs(os.path.join(folder, "mail"), exist_ok=True)

    def _once(self, address):
        if address in self.dropped:
            return False
        self.dropped.add(address)
        return True

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        with open(os.path.join(self.folder, "sessions"), "a") as f:
            f.write(hostname + "\n")
        session.host_name = hostname
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        local = address.split("@")[0]
        if local.startswith("refuse5-"):
            return "550 5.1.1 <%s>: no such user" % address
        if local.startswith("refuse4-"):
            return "451 4.3.0 <%s>: try again later" % address
        if local.startswith("weird-"):
            return "550-first\x01\x07\x1b[2Jline\r\n550-" + "x" * 3000 + "\r\n550 end"
        if local.startswith("hang-"):
            await asyncio.sleep(60)
        if local.startswith("drop-") and self._once(address):
            server.transport.close()
            return None
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        for address in envelope.rcpt_tos:
            if address.split("@")[0].startswith("dropdata-") and self._once(address):
                server.transport.close()
                return None
        self.count += 1
        name = os.path.join(self.folder, "mail", "%04d" % self.count)
        with open(name + ".tmp", "wb") as f:
            f.write(b"MAIL FROM:" + envelope.mail_from.encode() + b"\n")
            for address in envelope.rcpt_tos:
                f.write(b"RCPT TO:" + address.encode() + b"\n")
            f.write(b"\n")
            f.write(envelope.original_content)
        os.rename(name + ".tmp", name)
        return "250 2.0.0 queued as %04d" % self.count


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (mechanism == "PLAIN" and isinstance(auth_data, LoginPassword)
              and auth_data.login == self.user and auth_data.password == self.password)
        return AuthResult(success=ok, handled=False)


def main():
    args = sys.argv[1:]
    folder = args.pop(0)
    options = dict(zip(args[::2], args[1::2]))
    handler = Handler(folder)
    kwargs = {"decode_data": False, "enable_SMTPUTF8": False, "data_size_limit": 0}
    if "--tls-cert" in options:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(options["--tls-cert"], options["--tls-key"])
        kwargs.update(tls_context=context, require_starttls=True)
    if "--user" in options:
        with open(options["--password-file"]) as f:
            password = f.readline().rstrip("\r\n")
        kwargs.update(authenticator=Authenticator(options["--user"], password),
                      auth_require_tls=True, auth_required=True)
    else:
        kwargs.update(auth_require_tls=False)

    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    sock.listen(64)
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(handler, **kwargs), sock=sock))
    port_file = os.path.join(folder, "port")
    with open(port_file + ".tmp", "w") as f:
        f.write(str(sock.getsockname()[1]))
    os.rename(port_file + ".tmp", port_file)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
