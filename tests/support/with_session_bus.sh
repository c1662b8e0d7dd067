#!/bin/sh
# Runs the command on a private session bus, where the desktop's metadata service starts on
# demand, with a home of its own: what the tests set never reaches the user's metadata store.
set -u
home=$(mktemp -d)
env -u XDG_DATA_HOME -u XDG_RUNTIME_DIR HOME="$home" dbus-run-session -- "$@"
status=$?
# The metadata service may still be writing its journal while the bus goes away.
rm -rf "$home" 2>/dev/null || { sleep 1 && rm -rf "$home"; } || true
exit $status
