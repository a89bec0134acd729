"""Debian's pyftpdlib as the FTP server of the FTP client's tests: one account on a root folder of the
test's own, on 127.0.0.1 at the given port, with the ways of real servers that the tests ask for."""

import argparse
import os
import signal
import socket

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password-file", required=True)
parser.add_argument("--binary", action="store_true", help="sessions start in binary type, not ASCII")
parser.add_argument("--no-size", action="store_true", help="SIZE is not understood")
parser.add_argument("--rate", type=int, default=0, help="bytes a second on the data connection")
parser.add_argument("--kill-after", type=int, default=0, help="SIGKILL itself once it sent this many bytes")
parser.add_argument("--refuse-passive", action="store_true", help="the port a PASV reply names refuses")
parser.add_argument("--auth-delay", type=float, default=FTPHandler.auth_failed_timeout,
                    help="seconds before a wrong password is answered")
options = parser.parse_args()


class Data(ThrottledDTPHandler):
    write_limit = options.rate
    sent = 0

    def send(self, data):
        count = super().send(data)
        Data.sent += count
        if options.kill_after and Data.sent >= options.kill_after:
            os.kill(os.getpid(), signal.SIGKILL)
        return count


class Control(FTPHandler):
    dtp_handler = Data
    auth_failed_timeout = options.auth_delay
    if options.no_size:
        proto_cmds = {verb: value for verb, value in FTPHandler.proto_cmds.items() if verb != "SIZE"}

    def on_login(self, username):
        if options.binary:
            self._current_type = "i"

    def ftp_PASV(self, line):
        if not options.refuse_passive:
            super().ftp_PASV(line)
            return
        # The reply names a port that is bound without listening, so that a connect to it is refused;
        # a listener closed after the reply would race the client's connect.
        self.refusing = socket.socket()
        self.refusing.bind(("127.0.0.1", 0))
        port = self.refusing.getsockname()[1]
        self.respond("227 Entering passive mode (127,0,0,1,%d,%d)." % (port >> 8, port & 0xFF))


with open(options.password_file, encoding="utf-8") as secret:
    password = secret.read().strip()
authorizer = DummyAuthorizer()
authorizer.add_user(options.user, password, options.root, perm="elr")
Control.authorizer = authorizer
server = FTPServer(("127.0.0.1", options.port), Control)
server.serve_forever()
