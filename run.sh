#!/usr/bin/env bash
# Set-up, build, and then the demo or the tests.
#   ./run.sh demo            install what is missing, build in build-demo/, run the host program's demo
#   ./run.sh test            install what is missing, build in build/ (tests and benchmark), run every
#                            test, then install into a temporary prefix and check what lands there
#   ./run.sh test-sanitize   the tests in an AddressSanitizer + UndefinedBehaviorSanitizer build
#   ./run.sh test-tsan       the concurrency tests in a ThreadSanitizer build
#   ./run.sh fuzz            each libFuzzer harness for FUZZ_SECONDS (10) under ASan + UBSan
# Each command has a build folder of its own, so that none changes another's options.
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake make pkg-config libspdlog-dev libfmt-dev rapidjson-dev libpoco-dev
          libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format ccache)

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

jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}

# Builds go through ccache: the test build reuses what the demo build compiled, whatever the
# build folder (paths are hashed relative to this folder).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure() {  # configure <dir> [cmake options]
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELO_WERROR=ON "${launcher[@]}" "$@" >/dev/null
}

build() {  # build <dir> [cmake options]
    configure "$@"
    cmake --build "$1" -j"$jobs"
}

run_tests() {  # run_tests <dir> [ctest options]
    local dir=$1; shift
    # The tests' temporary files go to a folder of their own, which must be empty afterwards.
    local tmp="$PWD/$dir/test-tmp"
    rm -rf "$tmp"
    mkdir -p "$tmp"
    (cd "$dir" && TMPDIR="$tmp" ctest -j"$jobs" --output-on-failure --no-tests=error --timeout 300 "$@")
    if [ -n "$(ls -A "$tmp")" ]; then
        echo "tests left these behind in the temporary folder:" >&2
        ls -A "$tmp" >&2
        return 1
    fi
    rmdir "$tmp"
}

# Every C and C++ source as .clang-format lays it out (test fixtures and fuzz seeds aside).
check_format() {
    local files
    files=$(find . \( -path './build*' -o -path ./.git -o -path ./tests/fixtures -o -path ./fuzz/corpus \) -prune \
        -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print)
    # shellcheck disable=SC2086
    if ! clang-format --dry-run -Werror $files; then
        echo "format: the sources above differ from .clang-format (clang-format -i <file>)" >&2
        return 1
    fi
    echo "format: every source as .clang-format lays it out"
}

# What a host needs, installed where it expects it; then a host project (tests/Consumer)
# built against that prefix, once through pkg-config and once through the CMake package.
check_install() {  # check_install <dir>
    local prefix
    prefix=$(mktemp -d)
    cmake --install "$1" --prefix "$prefix" >/dev/null
    local missing=0 f
    for f in lib/libFitCore.so lib/libAidLink.so lib/libHostNotify.so lib/libDbSync.so lib/libPlatformWindow.so \
             lib/libFitCore.so.1 lib/libAidLink.so.1 lib/libHostNotify.so.1 lib/libDbSync.so.1 lib/libPlatformWindow.so.1 \
             include/varnelo/fitcore.h include/varnelo/aidlink.h include/varnelo/hostnotify.h include/varnelo/dbsync.h \
             include/varnelo/version.h include/varnelo/Platform/Window.h include/varnelo/Platform/Export.h \
             lib/pkgconfig/varnelo-fitcore.pc lib/pkgconfig/varnelo-aidlink.pc lib/pkgconfig/varnelo-hostnotify.pc \
             lib/pkgconfig/varnelo-dbsync.pc lib/pkgconfig/varnelo-platformwindow.pc \
             lib/cmake/Varnelo/VarneloConfig.cmake share/varnelo/conf/dict.json; do
        [ -e "$prefix/$f" ] || { echo "install: $f missing" >&2; missing=1; }
    done
    [ ! -e "$prefix/lib/libNAL-NL2.so" ] || { echo "install: the NAL-NL2 stand-in is installed unasked" >&2; missing=1; }
    local how
    for how in pkg-config cmake; do
        local consumer="$prefix/consumer-$how"
        mkdir -p "$consumer/run"
        if ! { PKG_CONFIG_PATH="$prefix/lib/pkgconfig" cmake -S tests/Consumer -B "$consumer" -DCMAKE_PREFIX_PATH="$prefix" \
                   -DCONSUMER_PKG_CONFIG="$([ $how = pkg-config ] && echo ON || echo OFF)" >/dev/null &&
               cmake --build "$consumer" >/dev/null &&
               (cd "$consumer/run" && LD_LIBRARY_PATH="$prefix/lib" ../consumer >/dev/null); }; then
            echo "install: the consumer project found through $how fails" >&2
            missing=1
        fi
    done
    # The host reference's C example, as written there.
    local example="$prefix/example"
    mkdir -p "$example"
    sed -n '/^```c$/,/^```$/p' docs/host-reference.md | sed '1d;$d' > "$example/example.c"
    if ! { cc "$example/example.c" -I"$prefix/include" -ldl -o "$example/example" &&
           (cd "$example" && LD_LIBRARY_PATH="$prefix/lib" ./example) |
               grep -F '{"code":400,"msg":"request params has error","body":""}' >/dev/null; }; then
        echo "install: the C example of docs/host-reference.md fails" >&2
        missing=1
    fi
    rm -rf "$prefix"
    [ $missing -eq 0 ] && echo "install: every library, header and package file in place; the consumer project and the C example build and run"
    return $missing
}

install_missing
case "${1:-demo}" in
demo)
    build build-demo -DVARNELO_TESTS=OFF -DVARNELO_BENCH=OFF
    mkdir -p build-demo/demo
    rm -rf build-demo/demo/conf
    if [ -d conf ]; then cp -r conf build-demo/demo/conf; fi
    (cd build-demo/demo && ../bin/varnelo-host demo)
    ;;
test)
    check_format
    build build -DVARNELO_TESTS=ON -DVARNELO_BENCH=ON
    run_tests build
    check_install build
    ;;
test-sanitize)
    build build-sanitize -DVARNELO_SANITIZE=ON -DVARNELO_TESTS=ON -DVARNELO_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_tests build-sanitize
    ;;
test-tsan)
    # Only the test programs that hold concurrency tests (and what they need).
    configure build-tsan -DVARNELO_TSAN=ON -DVARNELO_TESTS=ON -DVARNELO_BENCH=OFF
    cmake --build build-tsan -j"$jobs" --target AidLinkTests FitCoreTests ToolsTests HostNotifyTests PlatformWindowTests
    TSAN_OPTIONS=halt_on_error=1 run_tests build-tsan -L concurrency
    ;;
fuzz)
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELO_WERROR=ON -DVARNELO_FUZZ=ON \
        -DVARNELO_SANITIZE=ON -DVARNELO_TESTS=OFF -DVARNELO_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j"$jobs" --target fuzzers
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    for seeds in fuzz/corpus/*/; do
        harness=$(basename "$seeds")
        mkdir -p "$work/$harness"
        echo "== $harness"
        (cd "$work" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$OLDPWD/build-fuzz/bin/${harness}_fuzz" \
            -max_total_time="${FUZZ_SECONDS:-10}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            "$work/$harness" "$OLDPWD/$seeds")
    done
    ;;
*)
    echo "usage: $0 [demo|test|test-sanitize|test-tsan|fuzz]" >&2
    exit 2
    ;;
esac
