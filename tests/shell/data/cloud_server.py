#!/usr/bin/python3
"""A stand-in for the cloud label storage service over TLS, for the tests.

Usage: cloud_server.py CERT KEY PLAN LOG
Listens on a free port of 127.0.0.1 and prints the port. Every request is appended to LOG
as one JSON line (path, content type, body in hex, the form or the multipart parts). The
answer for a path comes from the JSON file PLAN, read on every request:
{"/Path.ashx": {"status": 200, "body_hex": "...", "mode": "normal" | "cut" | "nolength" | "slow"}}
"slow" announces 100000 bytes and sends the body (then spaces) one byte every 0.5 s.
"""
import email
import email.policy
import http.server
import json
import socket
import ssl
import sys
import time
import urllib.parse

CERT, KEY, PLAN, LOG = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        ctype = self.headers.get("Content-Type", "")
        record = {"path": self.path, "ctype": ctype, "body_hex": body.hex()}
        if ctype.startswith("application/x-www-form-urlencoded"):
            record["form"] = urllib.parse.parse_qs(body.decode("utf-8"), keep_blank_values=True,
                                                   strict_parsing=True)
        elif ctype.startswith("multipart/form-data"):
            msg = email.message_from_bytes(b"Content-Type: " + ctype.encode() + b"\r\n\r\n" + body,
                                           policy=email.policy.HTTP)
            record["parts"] = [{"name": p.get_param("name", header="content-disposition"),
                                "hex": p.get_payload(decode=True).hex()}
                               for p in msg.iter_parts()]
        with open(LOG, "a", encoding="utf-8") as log:
            log.write(json.dumps(record, ensure_ascii=False) + "\n")
        try:
            with open(PLAN, encoding="utf-8") as f:
                plan = json.load(f).get(self.path, {})
        except (OSError, ValueError):
            plan = {}
        status = plan.get("status", 200)
        answer = bytes.fromhex(plan.get("body_hex", b'{"ret":0,"msg":""}'.hex()))
        mode = plan.get("mode", "normal")
        self.send_response(status)
        if mode == "nolength":
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(answer)
            self.close_connection = True
            return
        if mode == "slow":
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.flush()
            padded = answer + b" " * (100000 - len(answer))
            try:
                for i in range(len(padded)):
                    self.wfile.write(padded[i:i + 1])
                    self.wfile.flush()
                    time.sleep(0.5)
            except (OSError, ssl.SSLError):
                pass
            self.close_connection = True
            return
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        if mode == "cut":
            self.wfile.write(answer[: len(answer) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.wfile.write(answer)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


main()
