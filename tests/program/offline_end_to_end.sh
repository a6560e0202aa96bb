#!/usr/bin/env bash
# The real client on a real display, with head office's server stopped and
# started under it: a PostgreSQL cluster of its own (scripts/pg.sh), secured,
# the demo data, the program signed on with store A1002's own login, the
# local copy filled; then the server stopped, two slips sold at the keyboard,
# the server started again, and the two slips read back from the server:
# stored once each, under the day's next two numbers. Screenshots of the
# three moments go to SHOT_DIR when given (online, offline with two unsent
# slips, online again).
# Usage: offline_end_to_end.sh POS POS_ADMIN [SHOT_DIR]
# Exits 77 (skipped) where no PostgreSQL server is installed, and outside the
# PostgreSQL pass of the tests (POS_TEST_PG_URL unset), so that ./test runs
# it once; the server it stops is its own, never the shared one.
set -uo pipefail
pos=$1
admin=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${POS_TEST_PG_URL:-}" ] || { echo "skipped: runs in the PostgreSQL pass (POS_TEST_PG_URL)"; exit 77; }
ls -d /usr/lib/postgresql/*/bin >/dev/null 2>&1 || { echo "skipped: no PostgreSQL server installed"; exit 77; }
. "$here/../../scripts/pg.sh"
work=$(mktemp -d /tmp/pos-offline-e2e.XXXXXX)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    pg_stop
    rm -rf "$work"
}
. "$here/keyboard.sh"
pg_start || fail "no PostgreSQL cluster"
trap cleanup EXIT
[ -n "$shots" ] && mkdir -p "$shots"

url=$PG_URL
query() { psql -At "$url" -c "$1"; }
"$admin" demo --db "$url" >"$work/admin.log" 2>&1 || { cat "$work/admin.log" >&2; fail "pos-admin demo"; }
"$admin" secure --db "$url" >>"$work/admin.log" 2>&1 || { cat "$work/admin.log" >&2; fail "pos-admin secure"; }
printf 'counter-offline-2\n' >"$work/store.pw"
chmod 600 "$work/store.pw"
"$admin" store-login --db "$url" --store A1002 --password-file "$work/store.pw" >>"$work/admin.log" 2>&1 ||
    { cat "$work/admin.log" >&2; fail "pos-admin store-login"; }
client_url=$(echo "$url" | sed -E 's#^postgresql://[^@]*@#postgresql://store_a1002@#')

# The server stopped and started again on the same port, with the options it
# was started with (pg_ctl keeps them in postmaster.opts).
server_opts=$(cut -d' ' -f2- "$PG_DIR/data/postmaster.opts")
server_stop() { "${PG_AS[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast -w stop >/dev/null || fail "server stop"; }
server_start() {
    "${PG_AS[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -o "$server_opts" start \
        >/dev/null || { cat "$PG_DIR/server.log" >&2; fail "server start"; }
}

mkdir -p "$work/data"
cat >"$work/pos.ini" <<INI
[database]
password_file = $work/store.pw

[files]
trace_folder = $work/trace
journal = $work/data/journal.db
INI
QT_QPA_PLATFORM=xcb "$pos" NOTUPDATE --config "$work/pos.ini" --db "$client_url" >"$work/pos.log" 2>&1 &
pid=$!

# Polls a command until it prints the expected text (10 s by default).
wait_for() {
    local expected=$1 tries=$2 got=""
    shift 2
    for _ in $(seq 1 "$tries"); do
        got=$("$@" 2>/dev/null)
        [ "$got" = "$expected" ] && return 0
        sleep 0.2
    done
    echo "expected '$expected', found '$got'" >&2
    return 1
}
shot() { [ -n "$shots" ] && sleep 0.6 && import -window root "$shots/$1.png" 2>/dev/null; return 0; }
copy_filled() { sqlite3 "$work/data/store-copy.db" "SELECT COUNT(*) FROM 사본매장 WHERE 매장코드 = 'A1002' AND 갱신일시 IS NOT NULL"; }
unsent() { sqlite3 "$work/data/journal.db" "SELECT COUNT(*) FROM journal_slips WHERE store = 'A1002' AND state IN ('unsent', 'sending')"; }
today=$(date +%Y%m%d)
day_rows="FROM 영업판매 WHERE 매장코드 = 'A1002' AND 판매일자 = '$today'"

sign_on A1002 2222
focus "판 매 등 록"
wait_for 1 100 copy_filled || fail "the local copy was not filled after sign-on"
last=$(query "SELECT COALESCE(MAX(판매번호), '0000') $day_rows")
shot 1-online

server_stop
# Two slips: one line, then two lines.
xdotool type --delay 30 "MJ24100110100"; xdotool key Return
sleep 0.5
xdotool key F10
sleep 0.5
for _ in 1 2; do
    xdotool type --delay 30 "MJ24100120095"; xdotool key Return
    sleep 0.3
done
xdotool key F10
wait_for 2 50 unsent || fail "the two slips are not waiting in the journal"
shot 2-offline-two-unsent

server_start
wait_for 0 300 unsent || fail "the sender did not post the two slips once the server was back"
shot 3-online-again

stored=$(query "SELECT COUNT(*) || ' ' || COUNT(DISTINCT 전표키) || ' ' || COUNT(DISTINCT 판매번호) || ' ' || MAX(판매번호) $day_rows AND 판매번호 > '$last'")
expected="3 2 2 $(printf '%04d' $((10#$last + 2)))"
[ "$stored" = "$expected" ] ||
    fail "expected 3 lines of 2 slips under 2 numbers ending at $(printf '%04d' $((10#$last + 2))), found '$stored'"
twice=$(query "SELECT COUNT(*) FROM (SELECT 전표키, 판매연번 $day_rows AND 전표키 IS NOT NULL GROUP BY 전표키, 판매연번 HAVING COUNT(*) > 1) t")
[ "$twice" = "0" ] || fail "a line was stored twice"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "1 passed, 0 failed"
