#!/usr/bin/env bash
# Installs what is missing, builds, and starts the ledger in its working folder
# (${XDG_DATA_HOME:-$HOME/.local/share}/purso). The shipped base.money2 is copied there only
# when the folder has none: a user's database is never overwritten.
set -euo pipefail
cd "$(dirname "$0")"
root="$(pwd)"
scripts/install-deps.sh
scripts/build.sh

workdir="${XDG_DATA_HOME:-$HOME/.local/share}/purso"
mkdir -p "$workdir"
if [ ! -e "$workdir/base.money2" ]; then
    cp -n "$root/build/bin/base.money2" "$workdir/base.money2"
    echo "Copied the shipped database to $workdir/base.money2"
fi
cd "$workdir"
exec "$root/build/bin/purso" "$@"
