# Installs the Debian packages that are missing, and only those. Sourced by the tools/ scripts.
QELVARI_PACKAGES=(
    cmake g++ make pkg-config libgtest-dev libgmock-dev desktop-file-utils
    qt6-base-dev libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev
    chromium-headless-shell chromium fonts-ipafont-gothic ca-certificates xdg-utils
    openssl libssl-dev libnss3-tools e2fsprogs mount
    libglib2.0-dev libglib2.0-bin gvfs gvfs-daemons dbus-daemon procps appstream man-db
    nghttp2-server
)

qelvari_install_missing_packages() {
    local missing=()
    local package
    for package in "${QELVARI_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures and builds into build/<variant>; QELVARI_SANITIZE picks the sanitizers.
qelvari_build() {
    local variant=${QELVARI_SANITIZE:-release}
    QELVARI_BUILD_DIR="build/${variant//,/-}"
    local type=RelWithDebInfo gui=ON
    [ -n "${QELVARI_SANITIZE:-}" ] && type=Debug
    # The widgets are not part of the threaded checks: Qt itself is not built for them.
    [[ "${QELVARI_SANITIZE:-}" == *thread* ]] && gui=OFF
    cmake -S . -B "$QELVARI_BUILD_DIR" -DCMAKE_BUILD_TYPE="$type" \
        -DQELVARI_SANITIZE="${QELVARI_SANITIZE:-}" -DQELVARI_GUI="$gui" >/dev/null
    cmake --build "$QELVARI_BUILD_DIR" -j "$(nproc)"
}
