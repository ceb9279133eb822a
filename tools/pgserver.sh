#!/usr/bin/env bash
# A private PostgreSQL server for the tests, in a temporary folder, listening only on a Unix
# socket there. Sourced by test.sh:
#
#     source tools/pgserver.sh
#     lumbrel_pg_start   # exports LUMBREL_TEST_PG=postgresql://USER@/lumbrel?host=FOLDER
#     lumbrel_pg_stop    # stops the server and removes the folder (also from a trap)
#
# Run directly, `tools/pgserver.sh start` prints the export line and leaves the server running;
# `tools/pgserver.sh stop FOLDER` stops it.
#
# The server refuses to run as root: then it runs as the unprivileged `postgres` user that the
# Debian package creates (or `nobody`), through runuser, from a folder that user can read (the
# server's own), not from the caller's.

LUMBREL_PG_BIN=${LUMBREL_PG_BIN:-/usr/lib/postgresql/15/bin}

# Runs a command as `owner`, in the server's folder `dir`.
lumbrel_pg_run_as() {
    local owner=$1 dir=$2
    shift 2
    if [ "$(id -u)" -eq 0 ]; then
        (cd "$dir" && runuser -u "$owner" -- "$@")
    else
        "$@"
    fi
}

# Runs a command as the server's owner.
lumbrel_pg_as_owner() {
    lumbrel_pg_run_as "$LUMBREL_PG_OWNER" "$LUMBREL_PG_DIR" "$@"
}

lumbrel_pg_start() {
    if [ ! -x "$LUMBREL_PG_BIN/initdb" ]; then
        echo "PostgreSQL is not installed ($LUMBREL_PG_BIN/initdb missing)" >&2
        return 1
    fi
    LUMBREL_PG_OWNER=$(id -un)
    if [ "$(id -u)" -eq 0 ]; then
        LUMBREL_PG_OWNER=postgres
        getent passwd postgres >/dev/null || LUMBREL_PG_OWNER=nobody
    fi
    LUMBREL_PG_DIR=$(mktemp -d /tmp/lumbrel-pg.XXXXXX)
    chmod 755 "$LUMBREL_PG_DIR"
    mkdir "$LUMBREL_PG_DIR/data"
    [ "$(id -u)" -eq 0 ] && chown "$LUMBREL_PG_OWNER" "$LUMBREL_PG_DIR" "$LUMBREL_PG_DIR/data"
    export LUMBREL_PG_DIR LUMBREL_PG_OWNER
    trap lumbrel_pg_stop EXIT
    lumbrel_pg_as_owner "$LUMBREL_PG_BIN/initdb" -D "$LUMBREL_PG_DIR/data" -U lumbrel \
        --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$LUMBREL_PG_DIR/initdb.log" 2>&1 || {
        cat "$LUMBREL_PG_DIR/initdb.log" >&2
        return 1
    }
    # No TCP at all: only the socket in the folder. Durability is not wanted for test data.
    lumbrel_pg_as_owner "$LUMBREL_PG_BIN/pg_ctl" -D "$LUMBREL_PG_DIR/data" -w -s \
        -l "$LUMBREL_PG_DIR/server.log" \
        -o "-c listen_addresses='' -k $LUMBREL_PG_DIR -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=50" \
        start || {
        cat "$LUMBREL_PG_DIR/server.log" >&2
        return 1
    }
    lumbrel_pg_as_owner "$LUMBREL_PG_BIN/createdb" -h "$LUMBREL_PG_DIR" -U lumbrel lumbrel
    export LUMBREL_TEST_PG="postgresql://lumbrel@/lumbrel?host=$LUMBREL_PG_DIR"
}

lumbrel_pg_stop() {
    local dir=${1:-${LUMBREL_PG_DIR:-}}
    [ -n "$dir" ] && [ -d "$dir/data" ] || return 0
    local owner
    owner=$(stat -c %U "$dir/data")
    lumbrel_pg_run_as "$owner" "$dir" "$LUMBREL_PG_BIN/pg_ctl" -D "$dir/data" -w -s \
        -m immediate stop 2>/dev/null || true
    rm -rf "$dir"
    [ "$dir" = "${LUMBREL_PG_DIR:-}" ] && unset LUMBREL_PG_DIR LUMBREL_TEST_PG
    return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    case "${1:-}" in
    start)
        lumbrel_pg_start
        trap - EXIT
        echo "export LUMBREL_TEST_PG='$LUMBREL_TEST_PG' LUMBREL_PG_DIR='$LUMBREL_PG_DIR'"
        ;;
    stop) lumbrel_pg_stop "${2:?the server folder}" ;;
    *)
        echo "usage: $0 start | stop FOLDER" >&2
        exit 2
        ;;
    esac
fi
