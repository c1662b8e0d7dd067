#!/bin/sh
# Both programs answer --help, -h and --version and refuse what they do not know without a
# display: `qelvari --help` opened the window, and without a display Qt aborted the program.
# Arguments: the window program, the terminal runner.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
# Runs the program without a display; expects the exit status and a text in its output.
expect() {
    status=$1 text=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$work/out" 2>&1
    got=$?
    [ "$got" -eq "$status" ] || fail "$* exited $got, not $status: $(cat "$work/out")"
    grep -qF -- "$text" "$work/out" || fail "$* did not say '$text': $(cat "$work/out")"
}
for program in "$1" "$2"; do
    name=$(basename "$program")
    case $name in qelvari-run*) name=qelvari-run ;; esac
    expect 0 "Usage: $name" "$program" --help
    expect 0 "Usage: $name" "$program" -h
    expect 0 "$name 1.0" "$program" --version
    expect 64 "unknown option '--bogus'" "$program" --bogus
    expect 64 "$work/no/such.ini" "$program" --settings "$work/no/such.ini"
done
expect 1 "qelvari-run" "$1"
[ "$failures" -eq 0 ] && echo "both programs answer at the command line"
exit "$failures"
