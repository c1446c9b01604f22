#!/usr/bin/env bash
# The include-order check against tiny trees of one file each: the allowed includes pass, the
# others fail naming the file, the line and the folders.
set -euo pipefail
check=${1:?usage: check_includes_test.sh PATH/TO/check-includes.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | include line | expected: "ok" or the text the report must hold
cases=(
    'ads/a.cpp|#include "platform/core/object.h"|ok'
    'flow/f.cpp|#include "ads/a.h"|ok'
    'levels/l.cpp|#include "tools/t.h"|ok'
    'app/m.cpp|#include "levels/frame/frame.h"|ok'
    'platform/render/r.cpp|#include "platform/core/object.h"|ok'
    'levels/frame/f.cpp|#include "frame.h"|ok'
    'ads/a.cpp|#include <vector>|ok'
    'tests/x_test.cpp|#include "app/game.h"|ok'
    'bench/b.cpp|#include "levels/frame/frame.h"|ok'
    'fuzz/z.cpp|#include "app/options.h"|ok'
    'ads/a.cpp|#include "flow/run_state.h"|ads/a.cpp:2: #include "flow/run_state.h": ads/ may not include flow/'
    'tools/t.cpp|#include "levels/frame/frame.h"|tools/t.cpp:2: #include "levels/frame/frame.h": tools/ may not include levels/'
    'tools/t.h|  #  include "app/game.h"|tools/t.h:2: #include "app/game.h": tools/ may not include app/'
    'platform/ui/u.cpp|#include "flow/loading.h"|platform/ui/u.cpp:2: #include "flow/loading.h": platform/ may not include flow/'
    'platform/core/c.h|#include "platform/render/mesh.h"|platform/core/c.h:2: #include "platform/render/mesh.h": platform/core/ includes nothing else'
    'flow/f.cpp|#include "../levels/l.h"|flow/f.cpp:2: #include "../levels/l.h": flow/ may not include levels/'
    'ads/a.cpp|#include <flow/skip.h>|ads/a.cpp:2: #include <flow/skip.h>: ads/ may not include flow/'
    'app/m.cpp|#include "tests/support/level_run.h"|app/m.cpp:2: #include "tests/support/level_run.h": app/ may not include tests/'
)

failures=0
for c in "${cases[@]}"; do
    IFS='|' read -r file include expected <<<"$c"
    tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree"/{platform/core,ads,flow,tools,levels/frame,app,tests/support,bench,fuzz}
    mkdir -p "$tree/$(dirname "$file")"
    printf '// fixture\n%s\n' "$include" >"$tree/$file"
    if out=$("$check" "$tree" 2>&1); then
        [ "$expected" = ok ] && continue
        echo "FAIL: $file with '$include' passed; expected: $expected" >&2
    else
        [ "$expected" != ok ] && [[ $out == *"$expected"* ]] && continue
        echo "FAIL: $file with '$include' gave:" >&2
        echo "$out" >&2
        [ "$expected" != ok ] && echo "expected: $expected" >&2
    fi
    failures=$((failures + 1))
done
[ "$failures" -eq 0 ] || exit 1
echo "check-includes: ${#cases[@]} cases as expected"
