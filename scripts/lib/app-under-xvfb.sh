# Sourced by the measuring scripts: a test back end with the demo data, an Xvfb display with a
# window manager, and the app's folders in a scratch directory. Needs `bin` (the build's bin
# folder) set; sets `work`, `origin`, `pids` and the helpers below. MEASURE_DISPLAY picks the
# Xvfb display (a random one from :90 by default).

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/ostrel_test_backend" --demo >"$work/backend.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/backend.log" | head -n1)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "${port:-}" ] || { echo "measure: the test back end did not start"; cat "$work/backend.log"; exit 1; }
origin="http://127.0.0.1:$port"

display=${MEASURE_DISPLAY:-:$((90 + RANDOM % 100))}
mkdir -p "$work/fb"
Xvfb "$display" -screen 0 1280x900x24 -fbdir "$work/fb" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
# A window manager, so that the app's window is active and takes the keys typed into it.
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

export DISPLAY=$display QT_QPA_PLATFORM=xcb
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
export OSTREL_API_HOSTS="$origin/api" OSTREL_WEB_ORIGIN="$origin"
export OSTREL_PIPE_DIR="$work/pipe"
mkdir -p "$OSTREL_PIPE_DIR"

post() { curl -s -o /dev/null -w '%{http_code}' -X "$1" -H 'Content-Type: application/json' -d "${3:-}" "$origin$2"; }

# Arms a fault whose answer is the JSON text of a file, status 200.
answer_with() {
  python3 - "$1" "$2" >"$work/fault.json" <<'PY'
import json, sys
print(json.dumps({"path": sys.argv[1], "mode": "status", "status": 200,
                  "body": open(sys.argv[2]).read(), "contentType": "application/json"}))
PY
  curl -s -o /dev/null -X POST -H 'Content-Type: application/json' --data-binary @"$work/fault.json" "$origin/__control/faults"
}

# Writes the Xvfb screen (XWD) as a PNG.
snapshot() {
  python3 - "$work/fb/Xvfb_screen0" "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
size, width, height, order, bpp, stride, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
pixels = data[size + 12 * ncolors:]
rows = []
for y in range(height):
    line = pixels[y * stride:y * stride + width * bpp // 8]
    out = bytearray(b'\0')
    for x in range(0, len(line), 4):
        p = line[x:x + 4] if order == 0 else line[x:x + 4][::-1]
        out += bytes((p[2], p[1], p[0]))
    rows.append(bytes(out))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
PY
}

# Asks for the demo account's sign-in link and prints the app location it opens; running the
# app there signs it in, and the session stays in the app's secure store.
sign_in_location() {
  post POST /api/auth/request-link '{"email":"demo@example.com"}' >/dev/null
  local link token
  link=$(sed -n 's/^\[sign-in\] link for demo@example.com: \(.*\)$/\1/p' "$work/backend.log" | tail -n1)
  token=$(printf '%s' "$link" | sed -n 's/.*[?&]token=\([^&]*\).*/\1/p')
  [ -n "$token" ] || { echo "measure: no sign-in link in the back end's log" >&2; cat "$work/backend.log" >&2; exit 1; }
  echo "/login/verify?token=$token"
}
