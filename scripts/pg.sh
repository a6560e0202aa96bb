# A throwaway PostgreSQL cluster on loopback for tests and benchmarks, with TLS
# on. Sourced; pg_start sets PG_URL, exports PG_CA_FILE (the root certificate
# the server's certificate comes from) and registers pg_stop to run on exit.
# The caller may set, before pg_start:
#   PG_MAX_CONNECTIONS  the server's max_connections (default 100; the
#                       chain-scale benchmark's hundred counters need more)
#   PG_SETTINGS         further server settings, "name=value" separated by
#                       blanks (e.g. "shared_buffers=256MB synchronous_commit=off")

# A certificate authority made for this cluster alone and a server certificate
# from it for both names the tests connect by (127.0.0.1 and localhost), so a
# client with sslmode=verify-full and this root certificate accepts it.
pg_make_certs() {
    local dir=$1
    command -v openssl >/dev/null 2>&1 || { echo "openssl 이 없습니다" >&2; return 1; }
    mkdir -p "$dir" || return 1
    cat >"$dir/openssl.cnf" <<'EOF_CNF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = pos-test CA
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
authorityKeyIdentifier = keyid
EOF_CNF
    local key=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
    openssl req -config "$dir/openssl.cnf" -x509 "${key[@]}" -days 7 -extensions ca \
        -keyout "$dir/ca.key" -out "$dir/ca.crt" >"$dir/openssl.log" 2>&1 &&
        openssl req -config "$dir/openssl.cnf" -new "${key[@]}" -subj "/CN=localhost" \
            -keyout "$dir/server.key" -out "$dir/server.csr" >>"$dir/openssl.log" 2>&1 &&
        openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -CAcreateserial \
            -days 7 -extfile "$dir/openssl.cnf" -extensions server -out "$dir/server.crt" \
            >>"$dir/openssl.log" 2>&1 ||
        { cat "$dir/openssl.log" >&2; return 1; }
    # The server refuses a key that others may read, or (run as root) that
    # belongs to anyone but the user it runs as.
    chmod 600 "$dir/server.key" "$dir/ca.key"
    chmod 644 "$dir/ca.crt" "$dir/server.crt"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres "$dir/server.key" "$dir/server.crt"
    fi
}

pg_start() {
    local pg_bin
    pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    if [ -z "$pg_bin" ]; then
        echo "PostgreSQL 서버가 없습니다" >&2
        return 1
    fi
    PG_BIN=$pg_bin
    PG_DIR=$(mktemp -d /tmp/pos-pg.XXXXXX)
    PG_AS=()
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres "$PG_DIR"
        PG_AS=(runuser -u postgres --)
    fi
    trap pg_stop EXIT
    "${PG_AS[@]}" "$PG_BIN/initdb" -D "$PG_DIR/data" -A trust -U postgres -E UTF8 --locale=C >"$PG_DIR/initdb.log" 2>&1 ||
        { cat "$PG_DIR/initdb.log" >&2; return 1; }
    # The owner signs in without a password; every other login (a store's, as
    # pos-admin store-login makes it) must give its own, as on a real server.
    "${PG_AS[@]}" bash -c "cat >'$PG_DIR/data/pg_hba.conf'" <<'EOF_HBA'
local all all trust
host all postgres 127.0.0.1/32 trust
host all postgres ::1/128 trust
host all all 127.0.0.1/32 scram-sha-256
host all all ::1/128 scram-sha-256
EOF_HBA
    pg_make_certs "$PG_DIR/tls" || return 1
    local tls="-c ssl=on -c ssl_cert_file=$PG_DIR/tls/server.crt -c ssl_key_file=$PG_DIR/tls/server.key"
    local settings="-c max_connections=${PG_MAX_CONNECTIONS:-100}" setting
    for setting in ${PG_SETTINGS:-}; do
        case $setting in
        *=*) settings="$settings -c $setting" ;;
        *) echo "PG_SETTINGS 의 항목은 이름=값 으로 쓰십시오: $setting" >&2; return 1 ;;
        esac
    done
    # A free port below the range the system hands out to outgoing connections;
    # a port that was free when probed may still be taken by the time the
    # server binds it, so the start is tried again on another.
    local port="" candidate started=""
    for _ in $(seq 1 5); do
        port=""
        for _ in $(seq 1 50); do
            candidate=$((20000 + RANDOM % 12000))
            if ! (echo >"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
                port=$candidate
                break
            fi
        done
        [ -n "$port" ] || { echo "빈 포트를 찾지 못했습니다" >&2; return 1; }
        if "${PG_AS[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
            -o "-p $port -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off $settings $tls" \
            start >/dev/null; then
            started=1
            break
        fi
        grep -q "Address already in use" "$PG_DIR/server.log" || break
    done
    [ -n "$started" ] || { cat "$PG_DIR/server.log" >&2; return 1; }
    "${PG_AS[@]}" "$PG_BIN/createdb" -h 127.0.0.1 -p "$port" -U postgres pos_test || return 1
    PG_URL="postgresql://postgres@127.0.0.1:$port/pos_test"
    export PG_CA_FILE="$PG_DIR/tls/ca.crt"
}

pg_stop() {
    [ -n "${PG_DIR:-}" ] || return 0
    "${PG_AS[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1
    rm -rf "$PG_DIR"
    PG_DIR=""
    unset PG_CA_FILE
}
