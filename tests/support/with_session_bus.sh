#!/bin/sh
# Runs the command on a private session bus, where the desktop's metadata service starts on
# demand, with a home of its own: what the tests set never reaches the user's metadata store.
# The bus and every service it starts live in a log-on session of their own that ends with the
# command: a service left behind (a frozen one, or gvfsd-fuse on a desktop) would keep the test's
# output open, and the test runner would wait for it for ever. Fuse mounts are no test's business.
set -u
home=$(mktemp -d)
env -u XDG_DATA_HOME -u XDG_RUNTIME_DIR HOME="$home" GVFS_DISABLE_FUSE=1 \
    setsid dbus-run-session -- "$@" &
session=$!
trap 'pkill -KILL -s "$session"' INT TERM
wait "$session"
status=$?
pkill -KILL -s "$session"
# A killed process is gone a moment after the signal; only the dead may be left behind.
for _ in $(seq 50); do
    ps -o stat= -s "$session" | grep -qv '^Z' || break
    sleep 0.1
done
rm -rf "$home"
exit $status
