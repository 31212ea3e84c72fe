#!/usr/bin/env bash
# Prints a TCP port on which nothing listens on 127.0.0.1.
# Usage: free-port.sh [PORT_TO_AVOID...]
# Ports come from 20000-31999, below the kernel's ephemeral range, so outgoing
# connections are unlikely to take the port between this probe and its use.
set -euo pipefail

for _ in {1..200}; do
  port=$((20000 + RANDOM % 12000))
  for avoid in "$@"; do
    [[ $port == "$avoid" ]] && continue 2
  done
  # A refused connection means no listener. bash's /dev/tcp needs no extra package.
  if ! timeout 2 bash -c ": </dev/tcp/127.0.0.1/$port" 2>/dev/null; then
    echo "$port"
    exit 0
  fi
done
echo "free-port.sh: found no free port on 127.0.0.1" >&2
exit 1
