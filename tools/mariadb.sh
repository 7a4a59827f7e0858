#!/usr/bin/env bash
# A throw-away MariaDB server for the tests, in a folder of its own, on loopback.
#   mariadb.sh start DIR PORT   initialise DIR, start the server, create the database celvane_test
#   mariadb.sh stop DIR         stop the server started in DIR
# The server runs as the invoking user (as the mysql user when invoked as root) and lets root
# log in from 127.0.0.1 with the password in $CELVANE_TEST_MARIADB_PASSWORD (default "celvane").
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}
password=${CELVANE_TEST_MARIADB_PASSWORD:-celvane}

case "$cmd" in
start)
  port=${3:?port}
  mkdir -p "$dir/data"
  chmod 755 "$dir"
  user_opt=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R mysql:mysql "$dir"
    user_opt=(--user=mysql)
  fi
  mariadb-install-db --no-defaults --datadir="$dir/data" "${user_opt[@]}" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1
  mariadbd --no-defaults --datadir="$dir/data" "${user_opt[@]}" --socket="$dir/sock" \
    --port="$port" --bind-address=127.0.0.1 --pid-file="$dir/pid" \
    --skip-name-resolve --log-error="$dir/error.log" &
  for _ in $(seq 1 100); do
    mariadb-admin --no-defaults --socket="$dir/sock" -uroot ping >/dev/null 2>&1 && break
    sleep 0.2
  done
  mariadb --no-defaults --socket="$dir/sock" -uroot <<SQL
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
CREATE DATABASE IF NOT EXISTS celvane_test;
FLUSH PRIVILEGES;
SQL
  echo "MariaDB on 127.0.0.1:$port (folder $dir)"
  ;;
stop)
  [ -S "$dir/sock" ] || exit 0
  mariadb-admin --no-defaults --socket="$dir/sock" -uroot shutdown >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 start DIR PORT | stop DIR" >&2
  exit 2
  ;;
esac
