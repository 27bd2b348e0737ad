#!/usr/bin/env bash
# Set-up, build, and then the demo or the tests.
#   ./run.sh demo            install what is missing, build, run the host program's demo
#   ./run.sh test            install what is missing, build, run every test
#   ./run.sh test-sanitize   the same in an AddressSanitizer + UndefinedBehaviorSanitizer build
#   ./run.sh test-tsan       the concurrency tests in a ThreadSanitizer build
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake make pkg-config libspdlog-dev libfmt-dev rapidjson-dev libpoco-dev
          libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 4)

build() {  # build <dir> [cmake options]
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
}

run_tests() {  # run_tests <dir> [ctest options]
    local dir=$1; shift
    (cd "$dir" && ctest -j"$jobs" --output-on-failure --timeout 300 "$@")
}

install_missing
case "${1:-demo}" in
demo)
    build build -DVARNELO_TESTS=OFF -DVARNELO_BENCH=OFF
    mkdir -p build/demo
    rm -rf build/demo/conf
    if [ -d conf ]; then cp -r conf build/demo/conf; fi
    (cd build/demo && ../bin/varnelo-host demo)
    ;;
test)
    build build
    run_tests build
    ;;
test-sanitize)
    build build-sanitize -DVARNELO_SANITIZE=ON -DVARNELO_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_tests build-sanitize
    ;;
test-tsan)
    build build-tsan -DVARNELO_TSAN=ON -DVARNELO_BENCH=OFF
    TSAN_OPTIONS=halt_on_error=1 run_tests build-tsan -L concurrency
    ;;
*)
    echo "usage: $0 [demo|test|test-sanitize|test-tsan]" >&2
    exit 2
    ;;
esac
