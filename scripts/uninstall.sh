#!/usr/bin/env bash
# Removes what the last `make install` from this tree put in place, as its
# install manifest lists it, and nothing else: the files and links listed,
# then the program's own folders (named qbt610) once they are empty.
# Arguments: the manifest; DESTDIR in the environment as for the install.
set -euo pipefail
manifest=$1
if [ ! -f "$manifest" ]; then
    echo "uninstall: nothing was installed from this tree ($manifest is missing)" >&2
    exit 1
fi
folders=()
# The manifest has no line end after its last path.
while IFS= read -r path || [ -n "$path" ]; do
    [ -n "$path" ] || continue
    target=${DESTDIR:-}$path
    if [ -f "$target" ] || [ -L "$target" ]; then
        rm -f -- "$target"
        echo "removed $target"
    fi
    folder=$(dirname -- "$target")
    [ "$(basename -- "$folder")" = qbt610 ] && folders+=("$folder")
done <"$manifest"
for folder in "${folders[@]+"${folders[@]}"}"; do
    rmdir -- "$folder" 2>/dev/null && echo "removed $folder/" || true
done
