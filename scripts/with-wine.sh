#!/usr/bin/env bash
# Runs a command inside a Wine session of its own: an X server (Xvfb unless
# --use-display is given and DISPLAY is set), the build's Wine prefix, and one
# persistent wineserver. Both are stopped when the command ends, however it ends.
#
#   scripts/with-wine.sh ctest --test-dir build/win
#   scripts/with-wine.sh --use-display wine build/win/Vorlapan.exe
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

use_display=
if [[ ${1-} == --use-display ]]; then
    use_display=1
    shift
fi
if [[ $# -eq 0 ]]; then
    echo "usage: $0 [--use-display] COMMAND [ARG...]" >&2
    exit 2
fi

mkdir -p "$VORLAPAN_BUILD"
: >"$WINE_LOG"
child=
stop() {
    if [[ -n $child ]]; then
        kill -TERM "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
    exit "$1"
}
trap wine_session_stop EXIT
trap 'stop 130' INT
trap 'stop 143' TERM

if [[ -z $use_display || -z ${DISPLAY-} ]]; then
    xvfb_start
fi
wine_prefix_ensure
wineserver_start

# In the background, so that a signal reaches the traps at once rather than
# when the command ends; it keeps our standard input all the same.
exec 3<&0
"$@" <&3 3<&- &
child=$!
status=0
wait "$child" || status=$?
child=
exit "$status"
