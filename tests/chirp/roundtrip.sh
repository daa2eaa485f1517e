#!/bin/bash
# qbt610-image and CHIRP's generic CSV driver read each other's files.
# Usage: roundtrip.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without CHIRP.
here=$(dirname "$0")
# The distribution's python3 holds the chirp package; another one first on PATH may not.
for python in /usr/bin/python3 python3; do
    if "$python" -c 'import chirp.drivers.generic_csv' 2>/dev/null; then
        exec "$python" "$here/roundtrip.py" "$@"
    fi
done
echo "SKIP: no python3 with CHIRP's generic CSV driver (apt-get install chirp)"
exit 77
