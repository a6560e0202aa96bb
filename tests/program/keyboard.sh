# Shared by the scripts that drive the real program at the keyboard: sourced
# after $work (the script's own folder) and $pid (the program, once started)
# are set.

# Ends the script with the reason and the program's output.
fail() {
    echo "FAILED: $*" >&2
    [ -f "$work/pos.log" ] && cat "$work/pos.log" >&2
    exit 1
}

# Waits for a visible window of that title and gives it the keyboard.
focus() {
    local wid=""
    for _ in $(seq 1 100); do
        wid=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended"
        sleep 0.2
    done
    [ -n "$wid" ] || fail "no window \"$1\""
    xdotool windowfocus --sync "$wid"
    sleep 0.3
}

# Signs on at the open sign-on dialog: store code, password, processing date as proposed.
sign_on() {
    focus "로그인"
    xdotool type --delay 30 "$1"
    xdotool key Return
    xdotool type --delay 30 "$2"
    xdotool key Return
    xdotool key Return
}
