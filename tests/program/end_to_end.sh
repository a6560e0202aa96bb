#!/usr/bin/env bash
# The real client on a real display with a window manager: a demo database
# made by pos-admin, the program started with --db, and a clerk's whole walk
# at the keyboard, no mouse: a wrong password and the right one typed where
# the focus is left, three scans with the customer pick list opened and
# closed with Esc between them, a quantity changed (F4), a customer attached
# and detached and another attached, F10; a second slip whose customer is
# detached and whose line is deleted (Del) before the next scan; F11 to the
# work menu, F10 in the menu to the monthly sales report, Enter runs it,
# Alt+F4 closes it, the menu's 종료(X), and F12 ends the program. The stored
# rows are read back from the database. Runs on SQLite, and on PostgreSQL
# (a database of its own on that server) when POS_TEST_PG_URL is set: there
# the database is secured by pos-admin secure, the program signs on with
# store A1002's own login from a password file, and another store's code
# typed first is refused.
# Usage: end_to_end.sh POS POS_ADMIN [SHOT_DIR]
set -uo pipefail
pos=$1
admin=$2
shots=${3:-}
work=$(mktemp -d /tmp/pos-e2e.XXXXXX)
pid=""
db_admin=""
db_name=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$db_name" ] && psql -q "$db_admin" -c "DROP DATABASE IF EXISTS $db_name" >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/keyboard.sh"

if [ -n "${POS_TEST_PG_URL:-}" ]; then
    db_admin=$POS_TEST_PG_URL
    db_name="pos_e2e_$$"
    psql -q "$db_admin" -c "CREATE DATABASE $db_name" >/dev/null || fail "no database"
    url="${POS_TEST_PG_URL%/*}/$db_name"
    query() { psql -At "$url" -c "$1"; }
else
    url="sqlite:$work/demo.db"
    query() { sqlite3 "$work/demo.db" "$1"; }
fi
"$admin" demo --db "$url" >"$work/admin.log" 2>&1 || { cat "$work/admin.log" >&2; fail "pos-admin demo"; }

client_url=$url
password_line=""
if [ -n "$db_name" ]; then
    "$admin" secure --db "$url" >>"$work/admin.log" 2>&1 || { cat "$work/admin.log" >&2; fail "pos-admin secure"; }
    # The password the database tests give the same login (TestStorePassword):
    # the login belongs to the whole server, and they run beside this one.
    printf 'counter-test-1\n' >"$work/store.pw"
    chmod 600 "$work/store.pw"
    "$admin" store-login --db "$url" --store A1002 --password-file "$work/store.pw" >>"$work/admin.log" 2>&1 ||
        { cat "$work/admin.log" >&2; fail "pos-admin store-login"; }
    client_url=$(echo "$url" | sed -E 's#^postgresql://[^@]*@#postgresql://store_a1002@#')
    password_line="password_file = $work/store.pw"
fi

cat >"$work/pos.ini" <<INI
[database]
$password_line

[files]
trace_folder = $work/trace
journal = $work/journal.db
INI
# Takes a screenshot into SHOT_DIR when one is given.
shot() {
    [ -n "$shots" ] || return 0
    mkdir -p "$shots" && sleep 0.4 && import -window root "$shots/$1.png" 2>/dev/null
}

start_wm
QT_QPA_PLATFORM=xcb "$pos" NOTUPDATE --config "$work/pos.ini" --db "$client_url" >"$work/pos.log" 2>&1 &
pid=$!

focus "로그인"
if [ -n "$db_name" ]; then
    # Store A1002's login typed with A1001's code and password: refused before
    # anything of A1001 is read.
    type_sign_on A1001 1111
    focus "입력오류"
    xdotool key Return
    focus "로그인"
    xdotool key ctrl+a
fi
# A wrong password: the code stays and the focus waits in the emptied password
# box, so the password typed again goes there, hidden, and signs on.
type_sign_on A1002 9999
focus "입력오류"
xdotool key Return
gone "입력오류"
xdotool type --delay 30 "2222"; xdotool key Return
xdotool key Return
focus "판 매 등 록"
if [ -n "$db_name" ]; then
    who=$(query "SELECT COUNT(*) FROM pg_stat_activity WHERE usename = 'store_a1002' AND datname = '$db_name'")
    [ "$who" -ge 1 ] || fail "the program was not connected as store_a1002"
fi

# Slip 0001: two scans; the customer pick list opened (Tab to 고객명, Enter
# with the name empty lists the store's two customers) and closed with Esc;
# the third scan must reach the product entry, not the list.
scan MJ24100110100
scan MJ24100120095
xdotool key Tab Return
sleep 0.6
shot customer-pick-list
xdotool key Escape
scan MJ24100130105
# F4 and 2: the last line's quantity.
xdotool key F4; xdotool type 2; xdotool key Return
# The second customer (정해준) attached, then detached by erasing the name
# (Tab selects it, BackSpace erases it), then the first (강하은) attached.
xdotool key Tab Return; sleep 0.6; xdotool key Down Return; sleep 0.3
xdotool key Tab BackSpace Escape
xdotool key Tab Return; sleep 0.6; xdotool key Return; sleep 0.3
# The grid's whole width: the slip's internal columns are hidden, nothing to scroll to.
shot sales-screen
xdotool key F10
sleep 0.8

# Slip 0002: a scan, a customer attached and detached; Del deletes the line
# and the next scan lands in the product entry again.
scan MJ24100110100
xdotool key Tab Return; sleep 0.6; xdotool key Return; sleep 0.3
xdotool key Tab BackSpace Escape
xdotool key Delete
sleep 0.3
scan MJ24100120105
xdotool key F10
sleep 0.8

# F11: the work menu; F10 opens its first menu, Right the next ("판 매 관 리"),
# Down "판  매  현  황"; Enter in the month box runs the report.
xdotool key F11
focus "\\[ 작 업 메 뉴\\]"
xdotool key --delay 200 F10 Right Down Return
focus "월 판매현황 \\[ POS2020R \\]"
xdotool key Return
sleep 1.5
shot monthly-sales-chart
xdotool key alt+F4
gone "월 판매현황 \\[ POS2020R \\]"
# Back: the menu's last item "종료(X)" closes it and the sales screen returns.
focus "\\[ 작 업 메 뉴\\]"
xdotool key --delay 200 F10 Left Up Return
focus "판 매 등 록"
# F12 ends the program: nothing unsaved, nothing unsent, so nothing is asked.
xdotool key F12
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "F12 did not end the program"
wait "$pid" 2>/dev/null
pid=""

today=$(date +%Y%m%d)
rows() {
    query "SELECT 판매번호 || ':' || 판매연번 || ':' || 품번 || 색상 || 사이즈 || ':' || CAST(판매수량 AS INTEGER) || ':' || COALESCE(고객코드, '-') FROM 영업판매 WHERE 매장코드 = 'A1002' AND 판매일자 = '$today' AND 입력일 IS NOT NULL ORDER BY 판매번호, 판매연번" | tr '\n' ' '
}
expected="0001:0001:MJ24100110100:1:A1002-0002 0001:0002:MJ24100120095:1:A1002-0002 0001:0003:MJ24100130105:2:A1002-0002 0002:0001:MJ24100120105:1:- "
stored=$(rows)
[ "$stored" = "$expected" ] || fail "expected the rows '$expected', found '$stored'"
echo "1 passed, 0 failed"
