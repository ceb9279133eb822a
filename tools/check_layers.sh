#!/bin/sh
# Every include of a folder's code names a header of its own folder or of a folder below it:
# app over command, command over search and io, all of them over store; view and editors stand
# beside search and io under the window. The four middle folders stand side by side: none
# includes another, and command includes neither view nor editors.
rank() {
    case $1 in
    store) echo 0 ;;
    command) echo 2 ;;
    app) echo 3 ;;
    *) echo 1 ;;
    esac
}
status=0
for dir in app command view editors search io store; do
    for file in "$dir"/*.h "$dir"/*.cpp; do
        [ -e "$file" ] || continue
        for header in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
            [ -e "$dir/$header" ] && continue
            for owner in app command view editors search io store; do
                [ -e "$owner/$header" ] || continue
                if [ "$(rank "$owner")" -gt "$(rank "$dir")" ] ||
                    { [ "$(rank "$owner")" -eq 1 ] && [ "$(rank "$dir")" -eq 1 ]; } ||
                    { [ "$dir" = command ] && { [ "$owner" = view ] || [ "$owner" = editors ]; }; }; then
                    echo "$file includes $owner/$header"
                    status=1
                fi
            done
        done
    done
done
exit $status
