# Debian packages the client needs, and a function that installs the missing ones.
# Sourced by ./run and ./test.

BUILD_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
  libqt6sql6-psql libpq-dev libgl-dev libcurl4-openssl-dev libarchive-dev libsodium-dev libgcab-dev libxlsxwriter-dev fonts-nanum
  ccache lld qt6-translations-l10n"
TEST_PACKAGES="googletest libgtest-dev libgmock-dev libbenchmark-dev postgresql xvfb xauth python3-pyftpdlib python3-openssl gcab x11-utils xdotool sqlite3 imagemagick openssl openbox"

ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "설치할 패키지: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "패키지를 설치하려면 root 권한이 필요합니다: ${missing[*]}" >&2
            return 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/tmp/pos-apt.log 2>&1; then
        $sudo apt-get update >>/tmp/pos-apt.log 2>&1
        if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}" >>/tmp/pos-apt.log 2>&1; then
            echo "패키지 설치에 실패했습니다 (/tmp/pos-apt.log):" >&2
            tail -5 /tmp/pos-apt.log >&2
            return 1
        fi
    fi
}

# The folder where the client keeps its demo database (same rule as the program).
pos_data_folder() {
    echo "${XDG_DATA_HOME:-$HOME/.local/share}/pos-counter"
}
