#!/usr/bin/env bash
# Set-up, build and test entry point.
#   scripts/dev.sh test   install what is missing, build, run every test (and the sanitizer run)
#   scripts/dev.sh run [words]  install what is missing, build, start the designer with the
#                               given command-line words (e.g. "open label.zlf")
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config git python3
  qt6-base-dev qt6-translations-l10n libgl-dev libjsoncpp-dev libsqlite3-dev uuid-dev libudev-dev libcups2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libzxing-dev libzint-dev netpbm dmtx-utils cups-daemon cups-client poppler-utils
  fonts-liberation2 fonts-wqy-zenhei fonts-dejavu-core fonts-dejavu-extra fonts-urw-base35 fontconfig
  xvfb x11-apps xdotool xclip xauth locales tzdata sqlite3 desktop-file-utils shared-mime-info
  libglib2.0-bin xdg-utils libfile-mimeinfo-perl
  unixodbc-dev odbcinst libsqliteodbc odbc-postgresql postgresql
  libxlsxwriter-dev libzip-dev libpugixml-dev libfribidi-dev libicu-dev libpng-dev libjpeg-dev python3-xlwt python3-xlrd python3-openpyxl
  cups-ipp-utils dbus-daemon python3-fonttools fonts-font-awesome
  libcurl4-openssl-dev openssl python3-uno libreoffice-calc-nogui tesseract-ocr
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

jobs() { nproc 2>/dev/null || echo 2; }

# The trees made here carry line tables only (-g1): enough for the sanitizers' and the
# debugger's stack traces, and much less to compile and link than full debug information.
build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

run_tests() {
  build build
  QT_QPA_PLATFORM=offscreen ctest --test-dir build -j "$(jobs)" --output-on-failure --timeout 600
  # The libraries below the widgets and the canvas once more under AddressSanitizer and
  # UBSan; only the test programs of those folders are built in that tree.
  local asan_folders=(barcode model print canvas)
  cmake -S . -B build-asan -G Ninja -DQVR_SANITIZE=ON -DQVR_WIDGETS=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
  cmake --build build-asan -j "$(jobs)" --target "${asan_folders[@]/#/qvr_tests_}"
  QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan -j "$(jobs)" --output-on-failure --timeout 900 \
      -L "$(IFS='|'; echo "${asan_folders[*]}")"
  # The corpora of the outside-file readers of the data layer (.xls, ini, data-link, data set)
  # and of the number formatter under the same sanitizers.
  cmake --build build-asan -j "$(jobs)" --target data_test_sheets_corpus
  QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --timeout 900 -R '^ReaderCorpus\.'
}

case "${1:-}" in
  test) install_missing; run_tests ;;
  run)
    install_missing
    build build
    shift
    if [ -x build/shell/QVRStandard ]; then exec build/shell/QVRStandard "$@"; fi
    echo "The designer program is not part of this build yet." >&2; exit 1 ;;
  *) echo "usage: $0 test|run" >&2; exit 2 ;;
esac
