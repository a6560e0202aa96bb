#!/usr/bin/python3
"""FTP server for the update tests.

Serves ROOT to one user on 127.0.0.1 and a free port, which it prints on the
first line of standard output. It ends when standard input closes (the test
that started it is gone) or after --lifetime seconds, whichever comes first.
--rate limits what it sends to that many bytes per second.
--cert and --key make it speak explicit TLS (AUTH TLS), required on the
control and the data connections; without them it is a plain FTP server.
--log appends every command it receives to a file, one per line ("RETR
pos.CAB"; a password shows as "PASS ***").
"""
import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--lifetime", type=int, default=600)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log")
    args = parser.parse_args()

    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")

    base = FTPHandler
    data_handler = None
    throttled_base = (ThrottledDTPHandler,)
    if args.cert:
        # python3-openssl: pyftpdlib offers TLS only when it is installed.
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class TlsData(TLS_DTPHandler):
            # pyftpdlib 1.5.7 closes a data connection whose client starts the
            # TLS handshake before the transfer command (curl does), since the
            # connection is not to be read from yet; while the handshake runs
            # it must be (the fix of pyftpdlib 1.5.8, pull request 612).
            def readable(self):
                return self._ssl_accepting or super().readable()

        base = TLS_FTPHandler
        data_handler = TlsData
        throttled_base = (TlsData, ThrottledDTPHandler)

    log_lock = threading.Lock()

    class Handler(base):
        def pre_process_command(self, line, cmd, arg):
            if args.log:
                text = "PASS ***" if cmd == "PASS" else line
                with log_lock, open(args.log, "a", encoding="utf-8") as f:
                    f.write(text + "\n")
            return super().pre_process_command(line, cmd, arg)

    Handler.authorizer = authorizer
    if args.cert:
        Handler.certfile = args.cert
        Handler.keyfile = args.key
        Handler.tls_control_required = True
        Handler.tls_data_required = True
        Handler.dtp_handler = data_handler
    if args.rate > 0:
        class Throttled(*throttled_base):
            write_limit = args.rate
        Handler.dtp_handler = Throttled

    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    server.serve_forever(timeout=0.5)


if __name__ == "__main__":
    main()
