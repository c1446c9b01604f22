#!/usr/bin/env bash
# Fails when a project include runs against the layering of docs/conventions.md:
#   platform <- ads <- flow <- tools <- levels <- app
# A folder includes its own folder and the ones to its left; inside platform/, core/ includes
# only core/. tests/, bench/ and fuzz/ may include anything.
#   scripts/check-includes.sh [ROOT]   (default: the checkout this script is in)
# Each break is printed as FILE:LINE: the include and the rule it breaks.
set -euo pipefail
cd "${1:-"$(dirname "$0")/.."}"

layers=(platform ads flow tools levels app)
order="platform <- ads <- flow <- tools <- levels <- app"

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'
breaks=0
while IFS= read -r match; do
    file=${match%%:*}
    rest=${match#*:}
    n=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ $include_re ]] || continue
    written=${BASH_REMATCH[2]}
    [ "${BASH_REMATCH[1]}" = '"' ] && shown="\"$written\"" || shown="<$written>"
    top=${written%%/*}
    # As written when it names a top folder; otherwise (quoted) from the including file's folder.
    if [ "$top" != "$written" ] && [ "${top:0:1}" != . ] &&
        { [ -n "${rank[$top]:-}" ] || [ -d "$top" ]; }; then
        target=$written
    elif [ "${shown:0:1}" = '"' ]; then
        target=$(realpath -m --relative-to=. "$(dirname "$file")/$written")
    else
        continue  # a system header
    fi
    from=${file%%/*}
    to=${target%%/*}
    rule=""
    if [ -z "${rank[$to]:-}" ]; then
        [ -d "$to" ] && rule="$from/ may not include $to/"
    elif [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
        rule="$from/ may not include $to/: includes run $order"
    elif [[ $file == platform/core/* && $target != platform/core/* ]]; then
        rule="platform/core/ includes nothing else of platform/"
    fi
    if [ -n "$rule" ]; then
        echo "$file:$n: #include $shown: $rule" >&2
        breaks=$((breaks + 1))
    fi
done < <(find "${layers[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null |
         sort -z | xargs -0 -r grep -nE '^[[:space:]]*#[[:space:]]*include' /dev/null)

if [ "$breaks" -gt 0 ]; then
    echo "check-includes: $breaks include(s) break the order $order (docs/conventions.md)" >&2
    exit 1
fi
echo "check-includes: every include follows $order"
