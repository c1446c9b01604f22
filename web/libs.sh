#!/usr/bin/env bash
# Builds the libraries the game links for the web from Debian's own sources: web/libs.sh OUT JOBS.
# Each one is built once; delete OUT/prefix to build them again.
set -euo pipefail
out=$(realpath -m "$1") jobs=$2
src=$out/src prefix=$out/prefix
mkdir -p "$src" "$prefix"

# fetch PACKAGE: unpacks Debian's source of PACKAGE (with Debian's patches) and prints its folder.
fetch() {
    local dir
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1)
    if [ -z "$dir" ]; then
        # A mirror may serve only some of the versions it lists (the security pool, say).
        local version fetched=0
        for version in $(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -ru); do
            if (cd "$src" && apt-get source -qq "$1=$version" >/dev/null 2>&1); then fetched=1; break; fi
        done
        [ $fetched -eq 1 ] ||
            { echo "libs.sh: apt-get source $1 failed (are the deb-src lines there? run web/deps.sh as root)" >&2; exit 1; }
        dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1)
    fi
    echo "$dir"
}

# build NAME PACKAGE CMAKE-ARGS...: configures, builds and installs one library into the prefix.
build() {
    local name=$1 package=$2; shift 2
    [ -f "$prefix/.$name.done" ] && return 0
    local dir
    dir=$(fetch "$package")
    echo "libs.sh: building $name from $(basename "$dir")"
    emcmake cmake -S "$dir" -B "$out/libs/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="-O2 -msimd128" \
        -DCMAKE_CXX_FLAGS="-O2 -msimd128" -DBUILD_SHARED_LIBS=OFF "$@" >"$out/libs-$name.log" 2>&1 ||
        { echo "libs.sh: configuring $name failed, see $out/libs-$name.log" >&2; exit 1; }
    { cmake --build "$out/libs/$name" -j "$jobs" && cmake --install "$out/libs/$name"; } \
        >>"$out/libs-$name.log" 2>&1 ||
        { echo "libs.sh: building $name failed, see $out/libs-$name.log" >&2; exit 1; }
    touch "$prefix/.$name.done"
}

# Debian's zlib source has no Windows resources, which its CMake file asks for: use its configure.
if [ ! -f "$prefix/.zlib.done" ]; then
    dir=$(fetch zlib)
    echo "libs.sh: building zlib from $(basename "$dir")"
    rm -rf "$out/libs/zlib" && mkdir -p "$out/libs" && cp -r "$dir" "$out/libs/zlib"
    (cd "$out/libs/zlib" && CFLAGS="-O2 -msimd128" emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j "$jobs" libz.a && emmake make install) >"$out/libs-zlib.log" 2>&1 ||
        { echo "libs.sh: building zlib failed, see $out/libs-zlib.log" >&2; exit 1; }
    touch "$prefix/.zlib.done"
fi
build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build bullet bullet -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
    -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF
build googletest googletest -Dgtest_disable_pthreads=ON

# Header-only libraries come straight from the Debian packages.
mkdir -p "$prefix/include"
for h in nlohmann glm stb; do
    [ -e "$prefix/include/$h" ] || ln -s "/usr/include/$h" "$prefix/include/$h"
done
# stb is headers; Debian builds their implementations into a library, and so does this, for the
# ones the game uses. The back end finds it through pkg-config, as it does natively.
if [ ! -f "$prefix/.stb.done" ]; then
    mkdir -p "$out/libs/stb"
    for h in stb_image stb_image_write stb_perlin stb_rect_pack stb_truetype; do
        macro=$(echo "$h" | tr '[:lower:]' '[:upper:]' | sed 's/^STB_//')
        printf '#define STB_%s_IMPLEMENTATION\n#include <%s.h>\n' "$macro" "$h" > "$out/libs/stb/$h.c"
        emcc -O2 -msimd128 -I/usr/include/stb -c "$out/libs/stb/$h.c" -o "$out/libs/stb/$h.o"
    done
    rm -f "$prefix/lib/libstb.a"
    emar rcs "$prefix/lib/libstb.a" "$out/libs/stb"/*.o
    cat > "$prefix/lib/pkgconfig/stb.pc" <<PC
Name: stb
Description: single-file image libraries
Version: 0
Libs: -L$prefix/lib -lstb
Cflags: -I$prefix/include/stb
PC
    touch "$prefix/.stb.done"
fi
