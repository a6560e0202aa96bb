#!/usr/bin/env bash
# Two libraries of the program must not define a type of the same name: the
# linker would silently use one type's inline functions for the other.
cd "$(dirname "$0")/.."
dups=$(grep -rhoE '^(struct|class) [A-Za-z_][A-Za-z0-9_]*( *:.*)?$' src --include=*.h |
       awk '{print $2}' | sort | uniq -d)
if [ -n "$dups" ]; then
    echo "같은 이름의 타입이 여러 곳에 정의되어 있습니다: $dups" >&2
    grep -rnE "^(struct|class) ($(echo $dups | tr ' ' '|'))\b" src --include=*.h >&2
    exit 1
fi

# Every source file of a library folder declares its code in that folder's
# namespace (src/stock -> pos::stock), so a name can only clash inside one library.
missing=""
for dir in src/*/; do
    sub=$(basename "$dir")
    for f in "$dir"*.h "$dir"*.cpp; do
        [ -e "$f" ] || continue
        grep -q "^namespace pos::$sub\b" "$f" || missing="$missing $f"
    done
done
if [ -n "$missing" ]; then
    echo "라이브러리의 이름공간(pos::폴더명) 밖에 있는 파일이 있습니다:$missing" >&2
    exit 1
fi
