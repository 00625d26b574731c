#!/usr/bin/env bash
# Runs the built ledger under real window managers (openbox, metacity and xfwm4, as Debian ships
# them) on a virtual X display and checks, for each, what users meet there:
#   - collapse, restore and a drag by a known offset keep the main window where the user put it;
#   - message boxes are at least as wide as their caption needs in the window manager's title font;
#   - the keyboard comes back to the window under a box, and to the main window after the settings;
#   - windows carry their visible captions as titles, and the entry window stays above the main one.
# It works on a copy of the shipped database in a temporary folder. What is missing (Xvfb, xdotool,
# x11-utils, ImageMagick, the window managers) is installed with apt-get when run as root.
#
#   scripts/wm-check.sh                 # the ledger in build/bin
#   SHOTS=/tmp/shots scripts/wm-check.sh openbox
#
# Arguments: the window managers to try (default: all three). SHOTS: a folder for screenshots.
# Exit code 0 when every check passed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
purso="${PURSO:-$root/build/bin/purso}"
database="${PURSO_DATABASE:-$(dirname "$purso")/base.money2}"
shots="${SHOTS:-}"
managers=("$@")
[ ${#managers[@]} -gt 0 ] || managers=(openbox metacity xfwm4)

failures=0
work="$(mktemp -d)"
children=()
cleanup() {
    for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# ---- Tools ------------------------------------------------------------------------------------

install_missing() {
    local -A packages=([Xvfb]=xvfb [xdotool]=xdotool [xwininfo]=x11-utils [xprop]=x11-utils
                       [convert]=imagemagick [import]=imagemagick [fc-match]=fontconfig
                       [openbox]=openbox [metacity]=metacity [xfwm4]=xfwm4)
    local missing=()
    for tool in "${!packages[@]}"; do
        command -v "$tool" >/dev/null || missing+=("${packages[$tool]}")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing: ${missing[*]}; run as root or install them." >&2
        exit 2
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Another apt-get may hold the lock for a while.
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        if apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; then return 0; fi
        [ "$attempt" -gt 1 ] || apt-get update >/dev/null || true
        sleep 10
    done
    echo "Could not install: ${missing[*]}" >&2
    exit 2
}

# ---- X helpers -------------------------------------------------------------------------------

# The program's visible window titled exactly $1 (waits up to 10 s); empty when none came.
# The title is read as window lists read it (_NET_WM_NAME before WM_NAME).
find_window() {
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --classname purso 2>/dev/null || true); do
            if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
}

wait_gone() {
    for _ in $(seq 100); do
        xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
        sleep 0.1
    done
    return 1
}

# "x y width height" of a window as the X server has it, the window manager's frame left out.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                             /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}

# Waits up to 3 s for the window's geometry to become $2, then reports it.
settled_geometry() {
    local now=""
    for _ in $(seq 30); do
        now="$(geometry "$1")"
        [ "$now" = "$2" ] && break
        sleep 0.1
    done
    echo "$now"
}

click_at() {
    xdotool mousemove "$1" "$2" click 1
}

# Clicks at ($2, $3) inside the window $1.
click_in() {
    local x y w h
    read -r x y w h < <(geometry "$1")
    click_at $((x + $2)) $((y + $3))
}

active_window() {
    xdotool getactivewindow 2>/dev/null || echo none
}

wait_active() {
    for _ in $(seq 30); do
        [ "$(active_window)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

shot() {
    [ -n "$shots" ] || return 0
    mkdir -p "$shots"
    import -window root "$shots/$wm-$1.png"
}

check() {
    local what="$1" ok="$2"
    if [ "$ok" = yes ]; then
        echo "  ok    $what"
    else
        echo "  FAIL  $what"
        failures=$((failures + 1))
    fi
}

# Width in pixels of $1 in the font $2 (a fontconfig pattern) at $3 points on a 96 dpi screen.
text_width() {
    local file
    file="$(fc-match -f '%{file}' "$2")"
    convert -density 96 -font "$file" -pointsize "$3" label:"$1" -format '%w' info:
}

# The Debian defaults of each window manager's title font and theme: the font, and what the
# title bar of a box puts beside its caption (window icon, buttons, margins), as measured on
# their screenshots: openbox shows the icon and three buttons, xfwm4 the icon and two, metacity
# centres the caption clear of its close button.
title_font() {
    case "$1" in
        openbox) echo "Sans:bold 8 90" ;;
        metacity) echo "Cantarell:bold 11 64" ;;
        xfwm4) echo "Sans:bold 9 80" ;;
    esac
}

check_box_width() {
    local box="$1" caption="$2" font points furniture x y w h needed
    read -r font points furniture <<<"$(title_font "$wm")"
    read -r x y w h < <(geometry "$box")
    needed=$(($(text_width "$caption" "$font" "$points") + furniture))
    check "box \"$caption\" is $w wide, its caption needs $needed" "$([ "$w" -ge "$needed" ] && echo yes || echo no)"
}

# ---- One window manager -------------------------------------------------------------------

start_display() {
    local fifo="$work/display-$wm"
    : >"$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
    children+=($!)
    for _ in $(seq 100); do
        [ -s "$fifo" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -1 "$fifo")"
}

start_manager() {
    case "$wm" in
        openbox) openbox >/dev/null 2>&1 & ;;
        metacity) dbus-run-session metacity --replace >/dev/null 2>&1 & ;;
        xfwm4) dbus-run-session xfwm4 --replace --compositor=off >/dev/null 2>&1 & ;;
    esac
    children+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { sleep 0.5; return 0; }
        sleep 0.1
    done
    echo "  $wm did not start" >&2
    return 1
}

log_in() {
    local login
    login="$(find_window 'Purso. Авторизация')"
    check "login window titled \"Purso. Авторизация\"" "$([ -n "$login" ] && echo yes || echo no)"
    [ -n "$login" ] || return 1
    xdotool windowactivate --sync "$login" 2>/dev/null || true
    xdotool type --delay 20 Admin
    xdotool key Tab
    xdotool type --delay 20 admin
    xdotool key Return
}

check_main_window_place() {
    local main="$1" x y w h expected now
    read -r x y w h < <(geometry "$main")
    shot main
    click_in "$main" 306 11   # collapse (MinimizeBtn)
    now="$(settled_geometry "$main" "$x $y 92 20")"
    shot collapsed
    check "collapse: $x,$y 320x95 -> $now" "$([ "$now" = "$x $y 92 20" ] && echo yes || echo no)"
    click_in "$main" 82 11    # restore (MaximizeBtn)
    now="$(settled_geometry "$main" "$x $y 320 95")"
    check "restore: -> $now" "$([ "$now" = "$x $y 320 95" ] && echo yes || echo no)"

    # A drag of the title bar (clear of its buttons and label) by +100,+80, in steps.
    read -r x y w h < <(geometry "$main")
    xdotool mousemove $((x + 150)) $((y + 10)) mousedown 1
    for step in 1 2 3 4; do
        sleep 0.05
        xdotool mousemove $((x + 150 + 25 * step)) $((y + 10 + 20 * step))
    done
    sleep 0.1
    xdotool mouseup 1
    expected="$((x + 100)) $((y + 80)) 320 95"
    now="$(settled_geometry "$main" "$expected")"
    check "drag by +100,+80: $x,$y -> ${now% 320 95}" "$([ "$now" = "$expected" ] && echo yes || echo no)"
}

check_entry_window() {
    local main="$1" entry box
    click_in "$main" 57 41    # "Доходы"
    entry="$(find_window 'Доходы')"
    check "entry window titled \"Доходы\"" "$([ -n "$entry" ] && echo yes || echo no)"
    [ -n "$entry" ] || return 0
    check "entry window transient for the main window" \
        "$(xprop -id "$entry" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$main")" && echo yes || echo no)"
    click_in "$entry" 164 161  # "Добавить" with no category
    box="$(find_window 'Внимание')"
    check "box \"Внимание\" shown" "$([ -n "$box" ] && echo yes || echo no)"
    [ -n "$box" ] || return 0
    check_box_width "$box" "Внимание"
    shot box-attention
    xdotool key Return         # on the focused "OK"
    wait_gone "$box" || true
    check "Enter on the box's OK closes it; the entry window has the keyboard again" \
        "$(wait_active "$entry" && echo yes || echo no)"
    click_in "$entry" 256 161  # "Отмена"
    wait_gone "$entry" || true
}

check_settings_window() {
    local main="$1" settings box
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    click_in "$main" 287 11    # the gear
    settings="$(find_window 'Настройки')"
    check "settings window titled \"Настройки\"" "$([ -n "$settings" ] && echo yes || echo no)"
    [ -n "$settings" ] || return 0
    click_in "$settings" 41 475  # "−" under the users
    box="$(find_window 'Подтверждение')"
    check "box \"Подтверждение\" shown" "$([ -n "$box" ] && echo yes || echo no)"
    [ -n "$box" ] || return 0
    check_box_width "$box" "Подтверждение"
    shot box-question
    xdotool key Escape         # "Нет"
    wait_gone "$box" || true
    check "after the box the settings window has the keyboard" "$(wait_active "$settings" && echo yes || echo no)"
    click_in "$settings" 401 505  # "Закрыть"
    wait_gone "$settings" || true
    check "after the settings window the main window has the keyboard" "$(wait_active "$main" && echo yes || echo no)"
}

run_manager() {
    echo "$wm:"
    start_display
    start_manager || { failures=$((failures + 1)); return; }
    local folder="$work/$wm" main pid
    mkdir -p "$folder"
    cp "$database" "$folder/base.money2"
    (cd "$folder" && exec "$purso" >/dev/null 2>&1) &
    pid=$!
    children+=($pid)
    log_in || { failures=$((failures + 1)); return; }
    main="$(find_window 'Purso 2.0')"
    check "main window shown" "$([ -n "$main" ] && echo yes || echo no)"
    if [ -n "$main" ]; then
        check_main_window_place "$main"
        check_entry_window "$main"
        check_settings_window "$main"
        click_in "$main" 9 11   # close
    fi
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    check "the program ends with its main window" "$(kill -0 "$pid" 2>/dev/null && echo no || echo yes)"
    kill "$pid" 2>/dev/null || true
}

install_missing
[ -x "$purso" ] || { echo "No ledger at $purso: build it first." >&2; exit 2; }
start=$(date +%s)
for wm in "${managers[@]}"; do
    run_manager
    for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
    children=()
    sleep 0.3
done
echo "$failures failed check(s), $(($(date +%s) - start)) s"
[ "$failures" -eq 0 ]
