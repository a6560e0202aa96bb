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
