# Functions for benchmarks that drive the running program through its page,
# sourced by bench scripts (bash):
#   start_server EXECUTABLE WORKDIR   starts the program on a free port with its
#                                     folders in WORKDIR; sets page_port,
#                                     server_pid (the watcher) and serving_pid
#   stop_server                       ends both
#   page_post COOKIES OUT field=@file... SUBMIT
#                                     posts one form with a fresh token; prints
#                                     "HTTP_CODE BYTES SECONDS" and leaves the
#                                     answer in OUT and its head in OUT.head
#   page_alert COOKIES                the message the page shows now, if any
#   serving_peak_kib / reset_serving_peak   the serving process's VmHWM

start_server() {
  local executable=$1 workdir=$2
  page_port=$((20000 + RANDOM % 20000))
  (cd "$workdir" && exec env SECRET_KEY=banco-de-pruebas "$executable" --no-browser \
    --port "$page_port" >"$workdir/console.txt" 2>&1) &
  server_pid=$!
  for _ in $(seq 200); do curl -s -o /dev/null "http://127.0.0.1:$page_port/" && break; sleep 0.1; done
  serving_pid=$(pgrep -P "$server_pid" -f valorador | head -1 || true)
  serving_pid=${serving_pid:-$server_pid}
}

stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}

page_token() {
  curl -s -b "$1" -c "$1" "http://127.0.0.1:$page_port/" |
    sed -n 's/.*name="csrf_token" value="\([^"]*\)".*/\1/p' | head -1
}

page_post() {
  local cookies=$1 out=$2
  shift 2
  local submit=${!#} fields=()
  local field
  for field in "${@:1:$#-1}"; do fields+=(-F "$field"); done
  local token
  token=$(page_token "$cookies")
  curl -s -b "$cookies" -c "$cookies" -D "$out.head" -o "$out" \
    -w "%{http_code} %{size_download} %{time_total}" \
    -F "csrf_token=$token" "${fields[@]}" -F "submit=$submit" "http://127.0.0.1:$page_port/"
}

page_alert() {
  curl -s -b "$1" -c "$1" "http://127.0.0.1:$page_port/" |
    tr '\n' ' ' | sed -n 's/.*role="alert">\s*\([^<]*\)<button.*/\1/p' | sed 's/  */ /g' | cut -c1-200
}

serving_peak_kib() { sed -n 's/^VmHWM:\s*\([0-9]*\).*/\1/p' "/proc/$serving_pid/status"; }
reset_serving_peak() { echo 5 >"/proc/$serving_pid/clear_refs"; }
