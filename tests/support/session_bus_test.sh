#!/bin/sh
# A service that a test's private bus started, frozen here as a hung one would be, outlived the
# bus and kept the test's output open: the test runner waited for ever with every test done.
set -u
work=$(mktemp -d)
mkfifo "$work/output"
touch "$work/file"
"$1" sh -c '
    gio set "$1" metadata::probe 1 || exit 1
    for name in org.freedesktop.DBus org.gtk.vfs.Daemon org.gtk.vfs.Metadata; do
        gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" |
            sed "s/.* \([0-9]*\),.*/\1/"
    done >"$2"
    kill -STOP "$(tail -n 1 "$2")"
' sh "$work/file" "$work/started" >"$work/output" 2>&1 &
timeout 30 cat "$work/output" >/dev/null
drained=$?
wait $!
status=$?
survivors=""
for pid in $(cat "$work/started"); do
    case $(ps -o stat= -p "$pid") in
    "" | Z*) ;; # ended, though perhaps not yet reaped
    *) survivors="$survivors $pid" ;;
    esac
done
[ -z "$survivors" ] || kill -KILL $survivors
rm -rf "$work"
[ "$status" -eq 0 ] || { echo "the command on the bus failed ($status)"; exit 1; }
[ "$drained" -eq 0 ] || { echo "the output stayed open after the command"; exit 1; }
[ -z "$survivors" ] || { echo "outlived the bus:$survivors"; exit 1; }
echo "every process the bus started ended with it"
