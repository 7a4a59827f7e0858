#!/usr/bin/env bash
# Registers the user data source "raman" on the embedded SQLite default, creating the database
# file and its table `data` when absent. An existing "raman" entry in ~/.odbc.ini is left alone,
# so a user who pointed it at a MariaDB server keeps that.
#   CELVANE_DB_FILE  the SQLite file (default: ~/.local/share/celvane/raman.db)
#   ODBCINI          the user data source file (default: $HOME/.odbc.ini, which the program
#                    reads too when ODBCINI is unset, whatever the account's home directory)
# It also writes the "Open" dialog's default password, when missing, into
# ~/.config/celvane/db-password (readable by the user only); CELVANE_DB_PASSWORD overrides it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
db_file=${CELVANE_DB_FILE:-${XDG_DATA_HOME:-$HOME/.local/share}/celvane/raman.db}
odbc_ini=${ODBCINI:-$HOME/.odbc.ini}

mkdir -p "$(dirname "$db_file")"
if ! sqlite3 "$db_file" "select 1 from data limit 0" >/dev/null 2>&1; then
  sqlite3 "$db_file" < "$top/database/sql/data-table.sql"
  echo "Created the table data in $db_file"
fi

password_file=${XDG_CONFIG_HOME:-$HOME/.config}/celvane/db-password
if [ ! -e "$password_file" ]; then
  mkdir -p "$(dirname "$password_file")"
  (umask 077 && echo "12345" > "$password_file")
  echo "Wrote the default database password to $password_file"
fi

if ! grep -q '^\[raman\]' "$odbc_ini" 2>/dev/null; then
  # StepAPI=1 makes the driver step through results instead of holding them whole in memory.
  cat >> "$odbc_ini" <<INI

[raman]
Description = Celvane spectra (embedded SQLite)
Driver      = SQLite3
Database    = $db_file
StepAPI     = 1
Timeout     = 5000
INI
  echo "Registered the data source raman in $odbc_ini"
fi
