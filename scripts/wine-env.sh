# Wine session for Vorlapan: prefix, X server and wineserver.
# Sourced by with-wine.sh; bash only.
#
# Every Wine process of one run shares one prefix and one persistent
# wineserver, so windows, hot-keys and the registry are those of one desktop.

VORLAPAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VORLAPAN_BUILD=${VORLAPAN_BUILD:-$VORLAPAN_ROOT/build}

# Never a prefix of the environment: the session kills its wineserver.
export WINEPREFIX=${VORLAPAN_WINEPREFIX:-$VORLAPAN_BUILD/wineprefix}
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

WINE_LOG=$VORLAPAN_BUILD/wine-session.log
VORLAPAN_XVFB_PID=
VORLAPAN_WINESERVER_STARTED=

wine_log() { printf '[wine] %s\n' "$*" >&2; }

# Wine's first process starts explorer and the services with its own standard
# streams; they must never be ours, or whoever reads our output waits for EOF.
wine_quiet() { wine "$@" </dev/null >>"$WINE_LOG" 2>&1; }

wine_reg_add() { wine_quiet reg add "$@" /f; }

xvfb_start() {
    local tmp_dir display_file i
    tmp_dir=$(mktemp -d)
    display_file=$tmp_dir/display
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
        3>"$display_file" </dev/null >>"$WINE_LOG" 2>&1 &
    VORLAPAN_XVFB_PID=$!
    for ((i = 0; i < 100; i++)); do
        if [[ -s $display_file ]] && xdpyinfo -display ":$(<"$display_file")" >/dev/null 2>&1; then
            export DISPLAY=":$(<"$display_file")"
            rm -rf "$tmp_dir"
            wine_log "Xvfb $VORLAPAN_XVFB_PID on $DISPLAY"
            return 0
        fi
        kill -0 "$VORLAPAN_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -rf "$tmp_dir"
    wine_log "Xvfb did not start (see $WINE_LOG)"
    return 1
}

# The prefix settings the program and its tests rely on. Any change to this
# function is applied to existing prefixes on the next run (see wine_prefix_ensure).
wine_prefix_configure() {
    # A virtual desktop: the mouse hook sees clicks everywhere, the tray has a
    # taskbar, and hiding a window does not block without a window manager.
    wine_reg_add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell
    wine_reg_add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768
    # A crash prints its backtrace and ends the process instead of waiting in
    # a dialog that nobody closes.
    wine_reg_add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
    # Caption and dialog glyphs.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    # Japanese in dialogs (GDI): link the dialog faces to a CJK font.
    local face
    for face in "MS Shell Dlg 2" "MS Shell Dlg"; do
        wine_reg_add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
            /v "$face" /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK JP'
    done
    # Dialog templates name "MS Shell Dlg 2", which Wine maps to Tahoma
    # without following the links above: draw them in the CJK font itself.
    for face in "MS Shell Dlg 2" "MS Shell Dlg"; do
        wine_reg_add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
            /v "$face" /d 'Noto Sans CJK JP'
    done
    # Message boxes, pop-up menus and window captions use the message, menu
    # and caption fonts, whose links Wine rewrites at every start; name the
    # CJK font itself (a LOGFONTW: 12 px, regular).
    local metric
    for metric in MessageFont MenuFont CaptionFont; do
        wine_reg_add 'HKCU\Control Panel\Desktop\WindowMetrics' /v "$metric" /t REG_BINARY \
            /d "$(/usr/bin/python3 -c 'import struct; print((struct.pack("<5l8B", -12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0) + "Noto Sans CJK JP".encode("utf-16-le").ljust(64, b"\0")).hex())')"
    done
    # The default face of the program, for DirectWrite.
    /usr/bin/python3 "$VORLAPAN_ROOT/scripts/make-meiryo.py" \
        /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf \
        "$WINEPREFIX/drive_c/windows/Fonts/meiryo.ttf"
    wine_reg_add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
        /v 'Meiryo (TrueType)' /d meiryo.ttf
}

wine_prefix_ensure() {
    local stamp=$WINEPREFIX/.vorlapan-prefix setup t0
    setup=$(declare -f wine_prefix_configure | sha1sum | cut -c1-40)
    if [[ -f $stamp && $(<"$stamp") == "$setup" ]]; then
        return 0
    fi
    t0=$SECONDS
    if [[ ! -f $WINEPREFIX/.vorlapan-booted ]]; then
        wine_log "creating prefix $WINEPREFIX"
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i </dev/null >>"$WINE_LOG" 2>&1
        touch "$WINEPREFIX/.vorlapan-booted"
    fi
    wine_log "configuring prefix"
    wine_prefix_configure
    # Stopping the server writes the registry to disk.
    wineserver -k 2>/dev/null || true
    wineserver -w
    printf '%s\n' "$setup" >"$stamp"
    wine_log "prefix ready in $((SECONDS - t0)) s"
}

wineserver_start() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
    VORLAPAN_WINESERVER_STARTED=1
    # Let a throw-away process start explorer and the services, so that they
    # do not inherit the streams of the first real one.
    wine_quiet cmd /c exit
}

wine_session_stop() {
    if [[ -n $VORLAPAN_WINESERVER_STARTED ]]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
        VORLAPAN_WINESERVER_STARTED=
    fi
    if [[ -n $VORLAPAN_XVFB_PID ]]; then
        kill "$VORLAPAN_XVFB_PID" 2>/dev/null || true
        wait "$VORLAPAN_XVFB_PID" 2>/dev/null || true
        VORLAPAN_XVFB_PID=
    fi
}
