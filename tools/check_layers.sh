#!/bin/sh
# Every include of a folder's code names a header of its own folder or of a folder below it:
# app over view, editors, search and io, all of them over store. The four middle folders stand
# side by side: none includes another.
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
            [ -e "$dir/$header" ] && continue
            for owner in app view editors search io store; do
                [ -e "$owner/$header" ] || continue
                if [ "$(rank "$owner")" -gt "$(rank "$dir")" ] ||
                    { [ "$(rank "$owner")" -eq 1 ] && [ "$(rank "$dir")" -eq 1 ]; }; then
                    echo "$file includes $owner/$header"
                    status=1
                fi
            done
        done
    done
done
exit $status
