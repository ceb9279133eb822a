#!/bin/sh
# Every include of a folder's code names a header of its own folder or of a folder below it:
# app over view, editors, search and io, all of them over store.
rank() {
    case $1 in
    store) echo 0 ;;
    app) echo 2 ;;
    *) echo 1 ;;
    esac
}
status=0
for dir in app view editors search io store; do
    for file in "$dir"/*.h "$dir"/*.cpp; do
        [ -e "$file" ] || continue
        for header in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
            for owner in app view editors search io store; do
                if [ -e "$owner/$header" ] && [ "$(rank "$owner")" -gt "$(rank "$dir")" ]; then
                    echo "$file includes $owner/$header"
                    status=1
                fi
            done
        done
    done
done
exit $status
