# Shared by the scripts that drive the real program at the keyboard: sourced
# after $work (the script's own folder) and $pid (the program, once started)
# are set.

# Ends the script with the reason and the program's output.
fail() {
    echo "FAILED: $*" >&2
    [ -f "$work/pos.log" ] && cat "$work/pos.log" >&2
    exit 1
}

# Starts a window manager on the display (openbox), as the counter's desktop
# has one: windows are activated, dialogs placed and titled by it. Its
# process is $wm_pid, for the script's cleanup.
wm_pid=""
start_wm() {
    command -v openbox >/dev/null || fail "no window manager (openbox) installed"
    openbox >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 50); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; then
            # Openbox names itself before it manages windows: a window mapped in
            # between stays unmapped. A counter's desktop is up long before the
            # program starts; so is this one.
            sleep 1
            return 0
        fi
        sleep 0.1
    done
    fail "the window manager did not start"
}

# Waits for a visible window of that title (under a window manager the
# program's name may follow it: "로그인 — 매장 판매 관리") and gives it the keyboard.
focus() {
    local wid=""
    for _ in $(seq 1 100); do
        wid=$(xdotool search --onlyvisible --name "^$1( — .*)?\$" 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended"
        sleep 0.2
    done
    [ -n "$wid" ] || fail "no window \"$1\""
    xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
    sleep 0.3
}

# Waits until no visible window of that title is left.
gone() {
    for _ in $(seq 1 50); do
        xdotool search --onlyvisible --name "^$1( — .*)?\$" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    fail "the window \"$1\" is still open"
}

# Types a product code as a scanner does: the characters, then Enter.
scan() {
    xdotool type --delay 20 "$1"
    xdotool key Return
    sleep 0.4
}

# Types a store code and a password into the sign-on dialog and presses OK
# with the processing date as proposed (Enter after each box).
type_sign_on() {
    xdotool type --delay 30 "$1"
    xdotool key Return
    xdotool type --delay 30 "$2"
    xdotool key Return
    xdotool key Return
}

# Signs on at the open sign-on dialog.
sign_on() {
    focus "로그인"
    type_sign_on "$1" "$2"
}
