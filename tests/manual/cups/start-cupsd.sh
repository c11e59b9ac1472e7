#!/usr/bin/env bash
# Starts two print servers of the tests' own, each a cupsd on a unix socket
# in RUN_DIR, with its own configuration and spool, beside any system one:
#   RUN_DIR/printing/cupsd.sock  default queue manual-jobs, whose jobs land
#                                as files in RUN_DIR/printing/jobs; also
#                                manual-rejecting (rejects jobs) and
#                                manual-stopped (disabled)
#   RUN_DIR/empty/cupsd.sock     no printer at all
# The CUPS packages come from ./x; this script installs nothing.
# Usage: start-cupsd.sh RUN_DIR
set -euo pipefail

run_dir=${1:?usage: start-cupsd.sh RUN_DIR}
here=$(cd "$(dirname "$0")" && pwd)

for tool in cupsd lpadmin lpstat cupsreject cupsdisable; do
  command -v "$tool" >/dev/null || PATH=$PATH:/usr/sbin
  command -v "$tool" >/dev/null || { echo "start-cupsd: $tool is missing (./x installs CUPS)" >&2; exit 1; }
done

# A server left behind by an interrupted run goes first.
"$here/stop-cupsd.sh" "$run_dir"

# Waits until the server answers a request on its socket. `lpstat -o` asks
# it for its jobs and fails while nothing answers; `lpstat -r` would not do,
# since it exits 0 whether or not the server runs.
wait_until_answering() {
  local root=$1 pid=$2 deadline=$((SECONDS + 30))
  until lpstat -h "$root/cupsd.sock" -o >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "start-cupsd: the server in $root ended while starting:" >&2
    elif [ "$SECONDS" -ge "$deadline" ]; then
      echo "start-cupsd: the server in $root did not answer within 30 seconds:" >&2
    else
      sleep 0.1
      continue
    fi
    cat "$root/log/cupsd.out" "$root/log/error_log" >&2 2>/dev/null || true
    exit 1
  done
}

start_server() {
  local root=$1 socket=$1/cupsd.sock
  mkdir -p "$root"/{conf,spool/tmp,cache,state,log,bin/backend,jobs}
  chmod 0755 "$root" "$root/conf" "$root/bin" "$root/bin/backend"
  chmod 0710 "$root/spool"
  chmod 1777 "$root/spool/tmp"

  # The system's filters and helpers, with one backend of our own.
  local part
  for part in cgi-bin daemon driver filter monitor notifier; do
    ln -s "/usr/lib/cups/$part" "$root/bin/$part"
  done
  install -m 0700 "$here/jobfile" "$root/bin/backend/jobfile" # 0700: runs as root

  cat >"$root/conf/cups-files.conf" <<CONF
ServerRoot $root/conf
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
ServerBin $root/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
SystemGroup root
Sandboxing Relaxed
CONF

  # Open to anyone on the socket: the socket lives in a root-owned folder
  # and the server only for this test run.
  cat >"$root/conf/cupsd.conf" <<CONF
LogLevel warn
Listen $socket
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF

  # In the foreground, in a session of its own and with no tie to this
  # script's output, so it outlives the script and its pid is known.
  setsid cupsd -f -c "$root/conf/cupsd.conf" -s "$root/conf/cups-files.conf" \
    </dev/null >>"$root/log/cupsd.out" 2>&1 &
  local pid=$!
  echo "$pid" >"$root/cupsd.pid"

  wait_until_answering "$root" "$pid"
}

add_queue() {
  local root=$1 name=$2
  # No model: a raw queue, which passes the program's PDF on unchanged.
  lpadmin -h "$root/cupsd.sock" -p "$name" -E -v "jobfile:$root/jobs"
}

printing=$run_dir/printing
start_server "$printing"
add_queue "$printing" manual-jobs
add_queue "$printing" manual-rejecting
add_queue "$printing" manual-stopped
lpadmin -h "$printing/cupsd.sock" -d manual-jobs
cupsreject -h "$printing/cupsd.sock" manual-rejecting
cupsdisable -h "$printing/cupsd.sock" manual-stopped

start_server "$run_dir/empty"

lpstat -h "$printing/cupsd.sock" -d -p
