#!/usr/bin/env bash
# The real client on a real display: a demo database made by pos-admin, the
# program started with --db, sign-on, two scans and F10 typed as a clerk types
# them, then the stored rows read back from the database. Runs on SQLite, and
# on PostgreSQL (a database of its own on that server) when POS_TEST_PG_URL is set:
# there the database is secured by pos-admin secure, the program signs on with
# store A1002's own login from a password file, and another store's code typed
# first is refused.
# Usage: end_to_end.sh POS POS_ADMIN [SCREENSHOT.png]
set -uo pipefail
pos=$1
admin=$2
shot=${3:-}
work=$(mktemp -d /tmp/pos-e2e.XXXXXX)
pid=""
db_admin=""
db_name=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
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
QT_QPA_PLATFORM=xcb "$pos" NOTUPDATE --config "$work/pos.ini" --db "$client_url" >"$work/pos.log" 2>&1 &
pid=$!

focus "로그인"
if [ -n "$db_name" ]; then
    # Store A1002's login typed with A1001's code and password: refused before
    # anything of A1001 is read.
    xdotool type --delay 30 "A1001"; xdotool key Return
    xdotool type --delay 30 "1111"; xdotool key Return
    xdotool key Return
    focus "입력오류"
    xdotool key Return
    focus "로그인"
    xdotool key ctrl+a
fi
sign_on A1002 2222
focus "판 매 등 록"
for _ in 1 2; do
    xdotool type --delay 30 "MJ24100110100"; xdotool key Return
    sleep 0.3
done
xdotool key F10

stored=""
for _ in $(seq 1 50); do
    stored=$(query "SELECT COUNT(*) FROM 영업판매 WHERE 매장코드 = 'A1002' AND 판매일자 = '$(date +%Y%m%d)' AND 판매번호 = '0001' AND 입력일 IS NOT NULL")
    [ "$stored" = "2" ] && break
    sleep 0.2
done
[ -n "$shot" ] && sleep 0.5 && import -window root "$shot" 2>/dev/null
[ "$stored" = "2" ] || fail "expected the slip's 2 rows with 입력일 set by the server, found '$stored'"
if [ -n "$db_name" ]; then
    who=$(query "SELECT COUNT(*) FROM pg_stat_activity WHERE usename = 'store_a1002' AND datname = '$db_name'")
    [ "$who" -ge 1 ] || fail "the program was not connected as store_a1002"
fi
echo "1 passed, 0 failed"
