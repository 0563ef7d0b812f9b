#!/usr/bin/env bash
# Starts, stops or restarts a private PostgreSQL 15 server for the class-server tests.
# Usage: postgres.sh start|stop|restart|halt|resume DIR
#   start:   a new cluster in a fresh temporary folder, listening only on 127.0.0.1 at a
#            free port and requiring TLS (a self-signed certificate), with a password
#            for its administrator; DIR/url receives that administrator's connection line.
#   stop:    ends the server and removes its folder.
#   halt / resume: stops and starts the same cluster (the fault test's outages).
# initdb and postgres refuse to run as root: as root they run as the "postgres" user, who
# then owns the cluster's folder.
set -u
cmd=$1
dir=$2
bin=/usr/lib/postgresql/15/bin
as_owner() {
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}
data() { cat "$dir/cluster" 2>/dev/null; }
pgctl() { as_owner "$bin/pg_ctl" -D "$(data)/data" -l "$(data)/server.log" -w -t 30 "$@" >/dev/null; }

case "$cmd" in
start)
    "$0" stop "$dir" >/dev/null 2>&1
    if [[ ! -x $bin/initdb ]]; then
        echo "PostgreSQL 15 is not installed (scripts/setup.sh installs it): class-server tests cannot run" >&2
        exit 1
    fi
    mkdir -p "$dir"
    cluster=$(mktemp -d /tmp/wordaroo-pg.XXXXXX)
    echo "$cluster" >"$dir/cluster"
    [[ $(id -u) -eq 0 ]] && chown postgres: "$cluster"
    chmod 700 "$cluster"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    echo "$password" | as_owner tee "$cluster/pw" >/dev/null
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    as_owner "$bin/initdb" -D "$cluster/data" -U wordaroo_admin --pwfile="$cluster/pw" -A scram-sha-256 \
        -E UTF8 --no-locale >"$cluster/initdb.log" 2>&1 || { cat "$cluster/initdb.log" >&2; exit 1; }
    as_owner openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
        -keyout "$cluster/data/server.key" -out "$cluster/data/server.crt" >/dev/null 2>&1
    as_owner chmod 600 "$cluster/data/server.key"
    cat <<CONF | as_owner tee -a "$cluster/data/postgresql.conf" >/dev/null
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$cluster'
ssl = on
max_connections = 120
fsync = off
CONF
    # TLS is required over the network; the folder's socket serves pg_ctl alone.
    printf 'local all all scram-sha-256\nhostssl all all 127.0.0.1/32 scram-sha-256\n' |
        as_owner tee "$cluster/data/pg_hba.conf" >/dev/null
    pgctl start || { cat "$cluster/server.log" >&2; exit 1; }
    echo "postgresql://wordaroo_admin:$password@127.0.0.1:$port/postgres?sslmode=require" >"$dir/url"
    echo "PostgreSQL ready on 127.0.0.1:$port"
    ;;
halt)
    pgctl stop -m fast
    ;;
resume)
    pgctl start
    ;;
restart)
    pgctl restart -m fast
    ;;
stop)
    if [[ -n $(data) && -d $(data) ]]; then
        pgctl stop -m immediate 2>/dev/null
        rm -rf "$(data)"
    fi
    rm -f "$dir/cluster" "$dir/url"
    exit 0
    ;;
esac
