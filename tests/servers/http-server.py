"""Python's http.server as a bond-list server that breaks off its answer: the head promises the whole
body, and the connection closes after the first half of it. Served on 127.0.0.1 at the given port."""

import argparse
import http.server

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--body", required=True, help="the file whose first half is sent")
options = parser.parse_args()

with open(options.body, "rb") as source:
    body = source.read()


class Truncating(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json;charset=UTF-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[: len(body) // 2])
        self.wfile.flush()
        self.close_connection = True

    def log_message(self, format, *args):
        pass


http.server.HTTPServer(("127.0.0.1", options.port), Truncating).serve_forever()
