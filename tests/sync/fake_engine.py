#!/usr/bin/python3
# A stand-in engine for the process tests. FAKE_ENGINE_MODE picks its behaviour:
#   ok         generate prints "device=<ID>" on stderr only; serve answers the ping with the key
#   no-token   generate exits 0 without a device id
#   fail       generate exits 3 with a message on stderr
#   hang       generate never ends
#   forbidden  serve answers every ping with 403
#   stubborn   serve ignores the shutdown request and SIGTERM
#   die        serve exits after one second
#   taken      serve exits 1 at once on the first port it is given, as the engine does when its
#              API port is in use, and on that port again; any other port answers as ok
#   gone       serve always exits 1 at once
import os, re, signal, sys, time
from http.server import BaseHTTPRequestHandler, HTTPServer

DEVICE = "AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG-HHHHHHH"
mode = os.environ.get("FAKE_ENGINE_MODE", "ok")
args = sys.argv[1:]
home = next(a[len("--home="):] for a in args if a.startswith("--home="))
log = os.environ.get("FAKE_ENGINE_LOG")
if log:
    with open(log, "a") as f:
        f.write(" ".join(args) + "\n")

if args[0] == "generate":
    if mode == "hang":
        time.sleep(3600)
    if mode == "fail":
        sys.stderr.write("cannot write key\n")
        sys.exit(3)
    os.makedirs(home, exist_ok=True)
    path = os.path.join(home, "config.xml")
    if not os.path.exists(path):
        with open(path, "w") as f:
            f.write('<configuration version="36"><gui enabled="false" tls="true" debugging="false">'
                    '<address>127.0.0.1:8384</address><apikey>old</apikey></gui><options>'
                    '<listenAddress>default</listenAddress></options></configuration>')
    sys.stderr.write("INFO: ready\n" + ("" if mode == "no-token" else "device=" + DEVICE + "\n"))
    sys.exit(0)

config = open(os.path.join(home, "config.xml")).read()
port = int(re.search(r"<address>127\.0\.0\.1:(\d+)</address>", config).group(1))
key = re.search(r"<apikey>([^<]*)</apikey>", config).group(1)
if mode == "gone":
    sys.exit(1)
if mode == "taken":
    mark = os.path.join(home, "taken-port")
    if not os.path.exists(mark):
        with open(mark, "w") as f:
            f.write(str(port))
    with open(mark) as f:
        if f.read() == str(port):
            sys.exit(1)
if mode == "stubborn":
    signal.signal(signal.SIGTERM, signal.SIG_IGN)

class Handler(BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass
    def answer(self, status, body=b""):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        ok = self.headers.get("X-API-Key") == key and mode != "forbidden"
        self.answer(200 if ok else 403, b'{"ping":"pong"}' if ok else b"")
    def do_POST(self):
        self.answer(200)
        if mode != "stubborn" and self.path == "/rest/system/shutdown":
            os._exit(0)

server = HTTPServer(("127.0.0.1", port), Handler)
if mode == "die":
    signal.signal(signal.SIGALRM, lambda *a: os._exit(1))
    signal.alarm(1)
server.serve_forever()
